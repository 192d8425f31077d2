<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>AppUpdateGate</name>
    <message>
        <source>Update required</source>
        <translation>Actualización necesaria</translation>
    </message>
    <message>
        <source>This version of OrvanelTV is no longer supported. Install the latest one to keep using the app.</source>
        <translation>Esta versión de OrvanelTV ya no es compatible. Instala la última para seguir usando la aplicación.</translation>
    </message>
    <message>
        <source>Download the latest version</source>
        <translation>Descargar la última versión</translation>
    </message>
    <message>
        <source>The download page could not be opened. Open this address from another device:</source>
        <translation>No se pudo abrir la página de descarga. Abre esta dirección desde otro dispositivo:</translation>
    </message>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>Versión %1 (build %2)</translation>
    </message>
</context>
<context>
    <name>AppleSearchControl</name>
    <message>
        <source>Search</source>
        <translation>Buscar</translation>
    </message>
</context>
<context>
    <name>BetaBadge</name>
    <message>
        <source>Beta</source>
        <extracomment>The version badge; the same word in every language.</extracomment>
        <translation>Beta</translation>
    </message>
</context>
<context>
    <name>ContinueWatchingRail</name>
    <message>
        <source>Continue watching</source>
        <translation>Seguir viendo</translation>
    </message>
</context>
<context>
    <name>DownloadProgressBadge</name>
    <message>
        <source>Downloading…</source>
        <translation>Descargando…</translation>
    </message>
</context>
<context>
    <name>EditProviderDialog</name>
    <message>
        <source>Edit %1 playlist</source>
        <translation>Editar la lista de %1</translation>
    </message>
    <message>
        <source>Edit playlist</source>
        <translation>Editar la lista</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>This playlist is saved only for this profile.</source>
        <translation>Esta lista se guarda solo para este perfil.</translation>
    </message>
    <message>
        <source>Server URL, username and password for the IPTV playlist.</source>
        <translation>URL del servidor, nombre de usuario y contraseña de la lista IPTV.</translation>
    </message>
    <message>
        <source>Connection type</source>
        <translation>Tipo de conexión</translation>
    </message>
    <message>
        <source>Xtream Codes</source>
        <translation>Códigos Xtream</translation>
    </message>
    <message>
        <source>M3U link</source>
        <translation>Enlace M3U</translation>
    </message>
    <message>
        <source>Server URL</source>
        <translation>URL del servidor</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nombre de usuario</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>M3U playlist URL</source>
        <translation>URL de la lista M3U</translation>
    </message>
    <message>
        <source>You can close this window, the refresh keeps running in the background.</source>
        <translation>Puedes cerrar esta ventana, la actualización continúa en segundo plano.</translation>
    </message>
    <message>
        <source>By saving, you confirm you have lawful access to the service you are setting up. OrvanelTV provides no content and only plays what your provider serves.</source>
        <translation>Al guardar, confirmas que tienes acceso legal al servicio que configuras. OrvanelTV no proporciona ningún contenido y solo reproduce lo que ofrece tu proveedor.</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
    <message>
        <source>Invalid server URL</source>
        <translation>URL del servidor no válida</translation>
    </message>
    <message>
        <source>Invalid M3U playlist URL</source>
        <translation>URL de la lista M3U no válida</translation>
    </message>
    <message>
        <source>Choose an OrvanelTV account profile before saving a playlist</source>
        <translation>Elige un perfil de la cuenta OrvanelTV antes de guardar una lista</translation>
    </message>
    <message>
        <source>Sign in to your OrvanelTV account first</source>
        <translation>Inicia sesión primero en tu cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Required</source>
        <translation>Obligatorio</translation>
    </message>
    <message>
        <source>Preparing…</source>
        <translation>Preparando…</translation>
    </message>
    <message>
        <source>Saved, but active playlist refresh failed: %1</source>
        <translation>Guardado, pero falló la actualización de la lista activa: %1</translation>
    </message>
    <message>
        <source>Playlist updated for %1</source>
        <translation>Lista actualizada para %1</translation>
    </message>
</context>
<context>
    <name>ErrorText</name>
    <message>
        <source>Connection timeout</source>
        <translation>Tiempo de conexión agotado</translation>
    </message>
    <message>
        <source>Server response timeout</source>
        <translation>El servidor tardó demasiado en responder</translation>
    </message>
    <message>
        <source>Cannot reach server</source>
        <translation>No se puede conectar con el servidor</translation>
    </message>
    <message>
        <source>Cannot reach OrvanelTV backend</source>
        <translation>No se puede conectar con el servicio de OrvanelTV</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Error de red</translation>
    </message>
    <message>
        <source>Empty backend response</source>
        <translation>Respuesta vacía del servicio de OrvanelTV</translation>
    </message>
    <message>
        <source>Failed to change password</source>
        <translation>No se pudo cambiar la contraseña</translation>
    </message>
    <message>
        <source>The video player could not start</source>
        <translation>El reproductor de vídeo no pudo iniciarse</translation>
    </message>
    <message>
        <source>This stream address cannot be played</source>
        <translation>Esta dirección de emisión no se puede reproducir</translation>
    </message>
    <message>
        <source>Backend error: </source>
        <translation>Error del servicio de OrvanelTV: </translation>
    </message>
    <message>
        <source>Server error: </source>
        <translation>Error del servidor: </translation>
    </message>
    <message>
        <source>Network error: </source>
        <translation>Error de red: </translation>
    </message>
    <message>
        <source>The video player could not start: </source>
        <translation>El reproductor de vídeo no pudo iniciarse: </translation>
    </message>
    <message>
        <source>The stream could not be loaded: </source>
        <translation>No se pudo cargar la emisión: </translation>
    </message>
    <message>
        <source>Error: </source>
        <extracomment>Lead of a failure message; the error&apos;s text follows. Keep the trailing space.</extracomment>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Wrong e-mail or password.</source>
        <translation>Correo electrónico o contraseña incorrectos.</translation>
    </message>
    <message>
        <source>This e-mail address is not valid.</source>
        <translation>Esta dirección de correo electrónico no es válida.</translation>
    </message>
    <message>
        <source>The password is too short.</source>
        <translation>La contraseña es demasiado corta.</translation>
    </message>
    <message>
        <source>An account already exists for this e-mail address.</source>
        <translation>Ya existe una cuenta con esta dirección de correo electrónico.</translation>
    </message>
    <message>
        <source>This e-mail address is not verified yet.</source>
        <translation>Esta dirección de correo electrónico aún no está verificada.</translation>
    </message>
    <message>
        <source>The current password is wrong.</source>
        <translation>La contraseña actual es incorrecta.</translation>
    </message>
    <message>
        <source>Too many attempts. Try again in a moment.</source>
        <translation>Demasiados intentos. Vuelve a intentarlo en un momento.</translation>
    </message>
</context>
<context>
    <name>ForgotPasswordSheet</name>
    <message>
        <source>Forgot password</source>
        <translation>Contraseña olvidada</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Send reset link</source>
        <translation>Enviar el enlace de restablecimiento</translation>
    </message>
    <message>
        <source>If an account exists with this email, a link has been sent.</source>
        <translation>Si existe una cuenta con este correo, te hemos enviado un enlace.</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>HdrBadge</name>
    <message>
        <source>HDR</source>
        <translation>HDR</translation>
    </message>
</context>
<context>
    <name>HomeHero</name>
    <message>
        <source>Preparing</source>
        <translation>Preparando</translation>
    </message>
    <message>
        <source>Trending</source>
        <translation>Tendencias</translation>
    </message>
</context>
<context>
    <name>HomeSearchSeeAllCard</name>
    <message>
        <source>See all</source>
        <translation>Ver todo</translation>
    </message>
</context>
<context>
    <name>HomeSearchView</name>
    <message>
        <source>Movies</source>
        <translation>Películas</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>Live TV</source>
        <translation>TV en directo</translation>
    </message>
</context>
<context>
    <name>LiveProgramBlocks</name>
    <message>
        <source>Now</source>
        <translation>Ahora</translation>
    </message>
    <message>
        <source>No guide data</source>
        <translation>Sin datos de guía</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>A continuación</translation>
    </message>
</context>
<context>
    <name>LiveScreen</name>
    <message>
        <source>Live TV could not load</source>
        <translation>No se pudo cargar el directo</translation>
    </message>
    <message>
        <source>Search could not finish</source>
        <translation>Search could not finish</translation>
    </message>
    <message>
        <source>No channels found</source>
        <translation>No se han encontrado canales</translation>
    </message>
    <message>
        <source>Check the provider connection, then try opening Live TV again.</source>
        <translation>Comprueba la conexión con el proveedor y vuelve a abrir el Directo.</translation>
    </message>
    <message>
        <source>The live catalogue could not be filtered right now.</source>
        <translation>The live catalogue could not be filtered right now.</translation>
    </message>
    <message>
        <source>Try another search, or choose a different category.</source>
        <translation>Try another search, or choose a different category.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Live TV</source>
        <translation>TV en directo</translation>
    </message>
    <message>
        <source>Categories unavailable</source>
        <translation>Categories unavailable</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Todo</translation>
    </message>
</context>
<context>
    <name>MediaCardMenu</name>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Añadir a favoritos</translation>
    </message>
    <message>
        <source>Send to TV</source>
        <translation>Enviar a la TV</translation>
    </message>
    <message>
        <source>Cast to TV</source>
        <translation>Transmitir a la TV</translation>
    </message>
    <message>
        <source>Remove from Continue watching</source>
        <translation>Quitar de Seguir viendo</translation>
    </message>
    <message>
        <source>No episodes available</source>
        <translation>No hay episodios disponibles</translation>
    </message>
</context>
<context>
    <name>MovieGrid</name>
    <message>
        <source>No movies found</source>
        <translation>No se han encontrado películas</translation>
    </message>
    <message>
        <source>Try another search, or choose a different category.</source>
        <translation>Prueba otra búsqueda o elige otra categoría.</translation>
    </message>
</context>
<context>
    <name>NoPlaylistMessage</name>
    <message>
        <source>No playlist yet</source>
        <translation>Aún no hay lista</translation>
    </message>
    <message>
        <source>Add your IPTV provider&apos;s account or an M3U link to this profile to watch live TV, movies and series.</source>
        <translation>Añade la cuenta de tu proveedor IPTV o un enlace M3U a este perfil para ver TV en directo, películas y series.</translation>
    </message>
    <message>
        <source>Add a playlist</source>
        <translation>Añadir una lista</translation>
    </message>
</context>
<context>
    <name>OrvanelAccountScreen</name>
    <message>
        <source>Sign in to recover your profiles, playlists, favorites, history and preferences.</source>
        <translation>Inicia sesión para recuperar tus perfiles, listas, favoritos, historial y preferencias.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Hide password</source>
        <translation>Ocultar la contraseña</translation>
    </message>
    <message>
        <source>Show password</source>
        <translation>Mostrar la contraseña</translation>
    </message>
    <message>
        <source>I have read and accept the terms of use and the privacy policy.</source>
        <translation>He leído y acepto las condiciones de uso y la política de privacidad.</translation>
    </message>
    <message>
        <source>Create account</source>
        <translation>Crear cuenta</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>I already have an OrvanelTV account</source>
        <translation>Ya tengo una cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Create an OrvanelTV account</source>
        <translation>Crear una cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Forgot password?</source>
        <translation>¿Olvidaste tu contraseña?</translation>
    </message>
    <message>
        <source>or</source>
        <translation>o</translation>
    </message>
    <message>
        <source>Continue with Google</source>
        <translation>Continuar con Google</translation>
    </message>
    <message>
        <source>Signing in with a third-party service also accepts the terms of use and the privacy policy.</source>
        <translation>Iniciar sesión con un servicio externo implica también aceptar las condiciones de uso y la política de privacidad.</translation>
    </message>
    <message>
        <source>Terms of use</source>
        <translation>Condiciones de uso</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Política de privacidad</translation>
    </message>
    <message>
        <source>Enter a valid email</source>
        <translation>Introduce un correo electrónico válido</translation>
    </message>
    <message>
        <source>Use at least 8 characters</source>
        <translation>Usa al menos 8 caracteres</translation>
    </message>
</context>
<context>
    <name>PlaybackError</name>
    <message>
        <source>The player did not provide more details.</source>
        <translation>El reproductor no ha dado más detalles.</translation>
    </message>
    <message>
        <source>The provider says this stream was not found. It may be offline or expired.</source>
        <translation>El proveedor indica que no se encuentra este flujo. Puede estar fuera de línea o caducado.</translation>
    </message>
    <message>
        <source>The provider refused access to this stream. The playlist credentials may have expired.</source>
        <translation>El proveedor ha denegado el acceso a este flujo. Puede que las credenciales de la lista hayan caducado.</translation>
    </message>
    <message>
        <source>The stream timed out before playback could begin.</source>
        <translation>El flujo ha caducado antes de que pudiera empezar la reproducción.</translation>
    </message>
    <message>
        <source>The player could not open this stream. It may be unavailable from the provider.</source>
        <translation>El reproductor no ha podido abrir este flujo. Puede que no esté disponible en el proveedor.</translation>
    </message>
</context>
<context>
    <name>PlayerHeaderTitle</name>
    <message>
        <source>S%1 E%2 · %3</source>
        <translation>T%1 E%2 · %3</translation>
    </message>
</context>
<context>
    <name>PlayerScreen</name>
    <message>
        <source>Casting to </source>
        <translation>Emitiendo en </translation>
    </message>
    <message>
        <source>Offline file missing, playing the online stream instead.</source>
        <translation>No se encuentra el archivo sin conexión, se reproduce la emisión en línea.</translation>
    </message>
    <message>
        <source>Offline file missing and no playlist is connected for streaming.</source>
        <translation>No se encuentra el archivo sin conexión y no hay ninguna lista conectada para el streaming.</translation>
    </message>
</context>
<context>
    <name>PlayerVideoLayer</name>
    <message>
        <source>Playback could not start</source>
        <translation>No se ha podido iniciar la reproducción</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
</context>
<context>
    <name>PlaylistRefresh</name>
    <message>
        <source>Refreshing playlist</source>
        <translation>Actualizando la lista</translation>
    </message>
    <message>
        <source>Playlist updated</source>
        <translation>Lista actualizada</translation>
    </message>
    <message>
        <source>Playlist refresh failed</source>
        <translation>Error al actualizar la lista</translation>
    </message>
    <message>
        <source>Loading live TV...</source>
        <translation>Cargando el directo...</translation>
    </message>
    <message>
        <source>Loading movies...</source>
        <translation>Cargando películas...</translation>
    </message>
    <message>
        <source>Loading series...</source>
        <translation>Cargando series...</translation>
    </message>
    <message>
        <source>Building catalog...</source>
        <translation>Construyendo el catálogo...</translation>
    </message>
    <message>
        <source>Saving playlist...</source>
        <translation>Guardando la lista...</translation>
    </message>
    <message>
        <source>Preparing the home screen...</source>
        <translation>Preparando la pantalla de inicio...</translation>
    </message>
    <message>
        <source>Loading live TV %1/%2...</source>
        <translation>Cargando el directo %1/%2...</translation>
    </message>
    <message>
        <source>Loading movies %1/%2...</source>
        <translation>Cargando películas %1/%2...</translation>
    </message>
    <message>
        <source>Loading series %1/%2...</source>
        <translation>Cargando series %1/%2...</translation>
    </message>
</context>
<context>
    <name>ProfileActivation</name>
    <message>
        <source>This profile is not linked to your OrvanelTV account yet.</source>
        <translation>Este perfil aún no está vinculado a tu cuenta OrvanelTV.</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Gestionar</translation>
    </message>
    <message>
        <source>No playlist configured for this profile</source>
        <translation>No hay ninguna lista configurada para este perfil</translation>
    </message>
    <message>
        <source>Could not open %1: %2</source>
        <translation>No se pudo abrir %1: %2</translation>
    </message>
    <message>
        <source>Your IPTV subscription expired on %1.</source>
        <translation>Tu suscripción IPTV caducó el %1.</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires today (%1).</source>
        <translation>Atención: tu suscripción IPTV caduca hoy (%1).</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires in 1 day (%1).</source>
        <translation>Atención: tu suscripción IPTV caduca en 1 día (%1).</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires in %1 days (%2).</source>
        <translation>Atención: tu suscripción IPTV caduca en %1 días (%2).</translation>
    </message>
</context>
<context>
    <name>ProfileConfirmDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>ProfileDeletionFlow</name>
    <message>
        <source>Delete this profile?</source>
        <translation>¿Eliminar este perfil?</translation>
    </message>
    <message>
        <source>Favorites and watch history for this profile will be removed from this device.</source>
        <translation>Los favoritos y el historial de reproducción de este perfil se quitarán de este dispositivo.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminar</translation>
    </message>
    <message>
        <source>Could not delete this profile from your OrvanelTV account: </source>
        <translation>No se pudo eliminar este perfil de tu cuenta OrvanelTV: </translation>
    </message>
    <message>
        <source>Reset profile?</source>
        <translation>¿Restablecer perfil?</translation>
    </message>
    <message>
        <source>Watch history, favorites and preferences for </source>
        <translation>El historial de reproducción, los favoritos y las preferencias de </translation>
    </message>
    <message>
        <source> will be reset. This cannot be undone.</source>
        <translation> se restablecerán. No se puede deshacer.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Vaciar</translation>
    </message>
    <message>
        <source>History, favorites and preferences reset</source>
        <translation>Historial, favoritos y preferencias restablecidos</translation>
    </message>
</context>
<context>
    <name>ProfileEditorDialog</name>
    <message>
        <source>Edit profile</source>
        <translation>Editar perfil</translation>
    </message>
    <message>
        <source>New profile</source>
        <translation>Nuevo perfil</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nombre</translation>
    </message>
    <message>
        <source>Avatar</source>
        <translation>Avatar</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>Profile playlist</source>
        <translation>Lista del perfil</translation>
    </message>
    <message>
        <source>Favorites, watch history, recommendations and progress stay separate.</source>
        <translation>Los favoritos, el historial, las recomendaciones y el progreso se mantienen separados.</translation>
    </message>
    <message>
        <source>Use %1&apos;s playlist</source>
        <translation>Usar la lista de %1</translation>
    </message>
    <message>
        <source>Same playlist, separate tastes and progress.</source>
        <translation>Misma lista, gustos y progreso separados.</translation>
    </message>
    <message>
        <source>Set up a new playlist</source>
        <translation>Configurar una nueva lista</translation>
    </message>
    <message>
        <source>Add a different playlist for this profile.</source>
        <translation>Añade una lista diferente para este perfil.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Guardar</translation>
    </message>
</context>
<context>
    <name>ProfileEditorFlow</name>
    <message>
        <source>No playlist yet</source>
        <translation>Aún no hay lista</translation>
    </message>
    <message>
        <source>Playlist copied from </source>
        <translation>Lista copiada de </translation>
    </message>
    <message>
        <source>Could not copy this profile playlist: </source>
        <translation>No se pudo copiar la lista de este perfil: </translation>
    </message>
    <message>
        <source>Could not load this profile playlist: </source>
        <translation>No se pudo cargar la lista de este perfil: </translation>
    </message>
    <message>
        <source>You&apos;ve reached the 5-profile limit.</source>
        <translation>Has alcanzado el límite de 5 perfiles.</translation>
    </message>
    <message>
        <source>Could not save this profile to your OrvanelTV account: </source>
        <translation>No se pudo guardar este perfil en tu cuenta OrvanelTV: </translation>
    </message>
</context>
<context>
    <name>ProfileManagementCard</name>
    <message>
        <source>Watching</source>
        <translation>Viendo</translation>
    </message>
    <message>
        <source>Playlist configured</source>
        <translation>Lista configurada</translation>
    </message>
    <message>
        <source>No playlist yet</source>
        <translation>Aún no hay lista</translation>
    </message>
    <message>
        <source>Playlist</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>Edit profile</source>
        <translation>Editar perfil</translation>
    </message>
    <message>
        <source>Reset profile</source>
        <translation>Restablecer perfil</translation>
    </message>
    <message>
        <source>Delete profile</source>
        <translation>Eliminar perfil</translation>
    </message>
</context>
<context>
    <name>ProfileSelectScreen</name>
    <message>
        <source>Who is watching?</source>
        <translation>¿Quién está viendo?</translation>
    </message>
    <message>
        <source>Add profile</source>
        <translation>Añadir perfil</translation>
    </message>
    <message>
        <source>OrvanelTV account</source>
        <translation>Cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
</context>
<context>
    <name>ProfileSwitcherDrawer</name>
    <message>
        <source>PROFILES</source>
        <translation>PERFILES</translation>
    </message>
    <message>
        <source>Watching</source>
        <translation>Viendo</translation>
    </message>
    <message>
        <source>Manage profiles</source>
        <translation>Gestionar perfiles</translation>
    </message>
</context>
<context>
    <name>ProfilesCounters</name>
    <message>
        <source>Profiles</source>
        <translation>Perfiles</translation>
    </message>
    <message>
        <source>Playlist configured</source>
        <translation>Lista configurada</translation>
    </message>
</context>
<context>
    <name>ProfilesManagementPanel</name>
    <message>
        <source>Each profile has its own playlist, favorites, watch history, and continue watching.</source>
        <translation>Cada perfil tiene su propia lista, favoritos, historial y seguir viendo.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Perfiles</translation>
    </message>
    <message>
        <source>New profile</source>
        <translation>Nuevo perfil</translation>
    </message>
    <message>
        <source>Add profile</source>
        <translation>Añadir perfil</translation>
    </message>
</context>
<context>
    <name>ProfilesPrimaryButton</name>
    <message>
        <source>Add profile</source>
        <translation>Añadir perfil</translation>
    </message>
</context>
<context>
    <name>RoutePlaceholder</name>
    <message>
        <source>This screen is on its way.</source>
        <translation>Esta pantalla llegará pronto.</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
</context>
<context>
    <name>SeriesDetailActionCluster</name>
    <message>
        <source>Copy the stream link</source>
        <translation>Copiar el enlace del flujo</translation>
    </message>
    <message>
        <source>Open in an external player</source>
        <translation>Abrir en un reproductor externo</translation>
    </message>
    <message>
        <source>Remove from favorites</source>
        <translation>Quitar de favoritos</translation>
    </message>
    <message>
        <source>Add to favorites</source>
        <translation>Añadir a favoritos</translation>
    </message>
    <message>
        <source>Remove download from this device</source>
        <translation>Quitar la descarga de este dispositivo</translation>
    </message>
    <message>
        <source>Watch from the beginning (clears progress)</source>
        <translation>Ver desde el principio (borra el progreso)</translation>
    </message>
    <message>
        <source>Watch trailer on YouTube</source>
        <translation>Ver el tráiler en YouTube</translation>
    </message>
</context>
<context>
    <name>SeriesDetailOverlay</name>
    <message>
        <source>Loading…</source>
        <translation>Cargando…</translation>
    </message>
    <message>
        <source>Series details could not load</source>
        <translation>No se pudieron cargar los detalles de la serie</translation>
    </message>
</context>
<context>
    <name>SeriesEpisodeCard</name>
    <message>
        <source>Remove download from this device</source>
        <translation>Quitar la descarga de este dispositivo</translation>
    </message>
</context>
<context>
    <name>SeriesGrid</name>
    <message>
        <source>No series found</source>
        <translation>No se han encontrado series</translation>
    </message>
</context>
<context>
    <name>SeriesNoEpisodes</name>
    <message>
        <source>No episodes available</source>
        <translation>No hay episodios disponibles</translation>
    </message>
</context>
<context>
    <name>SeriesScreen</name>
    <message>
        <source>Search could not finish</source>
        <translation>Search could not finish</translation>
    </message>
    <message>
        <source>Discovery</source>
        <translation>Descubrir</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Descargas</translation>
    </message>
    <message>
        <source>Series could not load</source>
        <translation>No se pudieron cargar las series</translation>
    </message>
    <message>
        <source>Check the provider connection, then try opening Series again.</source>
        <translation>Comprueba la conexión con el proveedor y vuelve a abrir Series.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Series</translation>
    </message>
</context>
<context>
    <name>SessionPreparing</name>
    <message>
        <source>Getting things ready</source>
        <translation>Preparándolo todo</translation>
    </message>
    <message>
        <source>We couldn’t finish loading everything.</source>
        <translation>No pudimos terminar de cargarlo todo.</translation>
    </message>
    <message>
        <source>Continue anyway</source>
        <translation>Continuar de todos modos</translation>
    </message>
    <message>
        <source>Step %1 of %2</source>
        <translation>Paso %1 de %2</translation>
    </message>
    <message>
        <source>Loading catalogues &amp; TMDB trends…</source>
        <translation>Cargando catálogos y tendencias de TMDB…</translation>
    </message>
    <message>
        <source>Preparing home lists &amp; live channels…</source>
        <translation>Preparando las listas de inicio y los canales en directo…</translation>
    </message>
    <message>
        <source>Personal recommendations from your history…</source>
        <translation>Recomendaciones personales a partir de tu historial…</translation>
    </message>
    <message>
        <source>Caching banner artwork…</source>
        <translation>Guardando en caché las imágenes de banner…</translation>
    </message>
    <message>
        <source>Opening…</source>
        <translation>Abriendo…</translation>
    </message>
</context>
<context>
    <name>ShellStatusPills</name>
    <message>
        <source>Cancel refresh</source>
        <translation>Cancelar la actualización</translation>
    </message>
    <message>
        <source>Refreshing playlist</source>
        <translation>Actualizando la lista</translation>
    </message>
    <message>
        <source>Playlist updated</source>
        <translation>Lista actualizada</translation>
    </message>
    <message>
        <source>Playlist refresh failed</source>
        <translation>Error al actualizar la lista</translation>
    </message>
    <message>
        <source>Playlist unreachable</source>
        <translation>Lista no disponible</translation>
    </message>
    <message>
        <source>Playlist reachable again</source>
        <translation>Lista disponible de nuevo</translation>
    </message>
    <message>
        <source>Check your internet connection. If it works, the problem is your provider&apos;s, not the app&apos;s.</source>
        <translation>Comprueba tu conexión a internet. Si funciona, el problema es de tu proveedor, no de la aplicación.</translation>
    </message>
    <message>
        <source>Update available</source>
        <translation>Actualización disponible</translation>
    </message>
    <message>
        <source>Version %1 is out on %2.</source>
        <translation>La versión %1 ya está publicada en %2.</translation>
    </message>
    <message>
        <source>The playlist link was not found (HTTP 404). Check its address in the profile&apos;s playlist.</source>
        <translation>No se encontró el enlace de la lista (HTTP 404). Comprueba su dirección en la lista del perfil.</translation>
    </message>
    <message>
        <source>The provider answered with an error (HTTP %1). The problem is your provider&apos;s, not the app&apos;s.</source>
        <translation>El proveedor respondió con un error (HTTP %1). El problema es de tu proveedor, no de la aplicación.</translation>
    </message>
</context>
<context>
    <name>TopNavShell</name>
    <message>
        <source>Manage profiles</source>
        <translation>Gestionar perfiles</translation>
    </message>
</context>
<context>
    <name>TrendingSeriesRail</name>
    <message>
        <source>Trending series</source>
        <translation>Series en tendencia</translation>
    </message>
</context>
<context>
    <name>VodDetailActionCluster</name>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Remove download from this device</source>
        <translation>Quitar la descarga de este dispositivo</translation>
    </message>
</context>
<context>
    <name>VodDetailOverlay</name>
    <message>
        <source>Cover unavailable</source>
        <translation>Cover unavailable</translation>
    </message>
    <message>
        <source>Poster unavailable</source>
        <translation>Poster unavailable</translation>
    </message>
</context>
<context>
    <name>VodScreen</name>
    <message>
        <source>Discovery</source>
        <translation>Descubrir</translation>
    </message>
    <message>
        <source>Favorites</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>Descargas</translation>
    </message>
    <message>
        <source>Movies could not load</source>
        <translation>No se pudieron cargar las películas</translation>
    </message>
    <message>
        <source>Check the provider connection, then try opening Movies again.</source>
        <translation>Comprueba la conexión con el proveedor y vuelve a abrir Películas.</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>Películas</translation>
    </message>
    <message>
        <source>Search could not finish</source>
        <translation>Search could not finish</translation>
    </message>
</context>
<context>
    <name>orvanel::AccountScreenModel</name>
    <message>
        <source>Sign-in failed. Check your connection and try again.</source>
        <translation>Error al iniciar sesión. Comprueba tu conexión e inténtalo de nuevo.</translation>
    </message>
    <message>
        <source>Accept the terms of use to create an account.</source>
        <translation>Acepta las condiciones de uso para crear una cuenta.</translation>
    </message>
    <message>
        <source>Google sign-in is not available.</source>
        <translation>El inicio de sesión con Google no está disponible.</translation>
    </message>
    <message>
        <source>This document could not be opened.</source>
        <translation>No se pudo abrir este documento.</translation>
    </message>
</context>
<context>
    <name>orvanel::AppRouter</name>
    <message>
        <source>OrvanelTV account</source>
        <translation>Cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Who is watching?</source>
        <translation>¿Quién está viendo?</translation>
    </message>
    <message>
        <source>Getting things ready</source>
        <translation>Preparándolo todo</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Inicio</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Directo</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>Películas</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Series</translation>
    </message>
    <message>
        <source>AI search</source>
        <translation>Búsqueda IA</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>Hidden categories</source>
        <translation>Categorías ocultas</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Perfiles</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Reproductor</translation>
    </message>
    <message>
        <source>Page not found</source>
        <translation>Página no encontrada</translation>
    </message>
</context>
<context>
    <name>orvanel::ContinueWatchingSection</name>
    <message>
        <source>Removed from Continue watching</source>
        <translation>Quitado de Seguir viendo</translation>
    </message>
</context>
<context>
    <name>orvanel::ForgotPasswordModel</name>
    <message>
        <source>Too many attempts, please try again in a minute.</source>
        <translation>Demasiados intentos, inténtalo de nuevo en un minuto.</translation>
    </message>
    <message>
        <source>Network error, please try again.</source>
        <translation>Error de red, inténtalo de nuevo.</translation>
    </message>
</context>
<context>
    <name>orvanel::HomeTitleRowsSection</name>
    <message>
        <source>Because you watched %1</source>
        <translation>Porque viste %1</translation>
    </message>
    <message>
        <source>Because you like %1 series</source>
        <translation>Porque te gustan las series de %1</translation>
    </message>
    <message>
        <source>Because you like %1 movies</source>
        <translation>Porque te gustan las películas de %1</translation>
    </message>
</context>
<context>
    <name>orvanel::ProfileSelectModel</name>
    <message>
        <source>Signed out of OrvanelTV account</source>
        <translation>Sesión cerrada en la cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
</context>
<context>
    <name>orvanel::SeriesDetailOverlayModel</name>
    <message>
        <source>Could not open YouTube.</source>
        <translation>No se pudo abrir YouTube.</translation>
    </message>
    <message>
        <source>Error: %1</source>
        <translation>Error: %1</translation>
    </message>
</context>
<context>
    <name>orvanel::SeriesDetailPlaybackModel</name>
    <message>
        <source>Series progress cleared</source>
        <translation>Progreso de la serie borrado</translation>
    </message>
    <message>
        <source>Ep. %1</source>
        <translation>Ep. %1</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Reanudar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproducir</translation>
    </message>
    <message>
        <source>Downloading…</source>
        <translation>Descargando…</translation>
    </message>
    <message>
        <source>Saved for offline playback</source>
        <translation>Guardado para verlo sin conexión</translation>
    </message>
    <message>
        <source>This stream is segmented (HLS) and cannot be saved as a single file.</source>
        <translation>Esta emisión está segmentada (HLS) y no se puede guardar como un único archivo.</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Error en la descarga</translation>
    </message>
    <message>
        <source>Cancel the download</source>
        <translation>Cancelar la descarga</translation>
    </message>
    <message>
        <source>Retry the download</source>
        <translation>Reintentar la descarga</translation>
    </message>
    <message>
        <source>Download this episode</source>
        <translation>Descargar este episodio</translation>
    </message>
</context>
<context>
    <name>orvanel::StartupFailureMessage</name>
    <message>
        <source>OrvanelTV could not start</source>
        <translation>OrvanelTV no pudo iniciarse</translation>
    </message>
    <message>
        <source>The local storage could not be opened. Check that this folder exists, that you may write to it and that the disk is not full, then start OrvanelTV again:</source>
        <translation>No se pudo abrir el almacenamiento local. Comprueba que esta carpeta existe, que puedes escribir en ella y que el disco no está lleno, y vuelve a iniciar OrvanelTV:</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Cerrar</translation>
    </message>
</context>
<context>
    <name>orvanel::VodDetailOverlayModel</name>
    <message>
        <source>Downloading…</source>
        <translation>Descargando…</translation>
    </message>
    <message>
        <source>Saved for offline playback</source>
        <translation>Guardado para verlo sin conexión</translation>
    </message>
    <message>
        <source>This stream is segmented (HLS) and cannot be saved as a single file.</source>
        <translation>Esta emisión está segmentada (HLS) y no se puede guardar como un único archivo.</translation>
    </message>
    <message>
        <source>Download failed</source>
        <translation>Error en la descarga</translation>
    </message>
</context>
</TS>
