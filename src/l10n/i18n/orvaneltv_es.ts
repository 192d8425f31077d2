<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
    <context>
        <name>AccountPanel</name>
        <message>
            <source>OrvanelTV account</source>
            <translation>Cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Conectado</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>No conectado</translation>
        </message>
        <message>
            <source>Connect OrvanelTV account</source>
            <translation>Conectar la cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Resync account</source>
            <translation>Resincronizar la cuenta</translation>
        </message>
        <message>
            <source>Sign out</source>
            <translation>Cerrar sesión</translation>
        </message>
        <message>
            <source>Delete account</source>
            <translation>Eliminar la cuenta</translation>
        </message>
        <message>
            <source>This action is irreversible. Your account, profiles, favorites and history will be permanently deleted.</source>
            <translation>Esta acción es irreversible. Tu cuenta, perfiles, favoritos e historial se eliminarán de forma permanente.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Delete permanently</source>
            <translation>Eliminar de forma permanente</translation>
        </message>
        <message>
            <source>Change password</source>
            <translation>Cambiar la contraseña</translation>
        </message>
    </context>
    <context>
        <name>AccountPasswordField</name>
        <message>
            <source>Hide password</source>
            <translation>Ocultar la contraseña</translation>
        </message>
        <message>
            <source>Show password</source>
            <translation>Mostrar la contraseña</translation>
        </message>
    </context>
    <context>
        <name>AiSearchPromptBar</name>
        <message>
            <source>Describe what you feel like watching</source>
            <translation>Describe lo que te apetece ver</translation>
        </message>
        <message>
            <source>Clear search</source>
            <translation>Borrar la busqueda</translation>
        </message>
        <message>
            <source>Stop the search</source>
            <translation>Detener la búsqueda</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Buscar</translation>
        </message>
    </context>
    <context>
        <name>AiSearchResultsGrid</name>
        <message>
            <source>Movies</source>
            <translation>Películas</translation>
        </message>
        <message>
            <source>Series</source>
            <translation>Series</translation>
        </message>
    </context>
    <context>
        <name>AiSearchScreen</name>
        <message>
            <source>Back</source>
            <translation>Atrás</translation>
        </message>
        <message>
            <source>AI search</source>
            <translation>Búsqueda IA</translation>
        </message>
    </context>
    <context>
        <name>AiSearchStatusView</name>
        <message>
            <source>Digging through your playlist</source>
            <translation>Rebuscando en tu playlist</translation>
        </message>
        <message>
            <source>Chasing down the last clues</source>
            <translation>Persiguiendo las últimas pistas</translation>
        </message>
        <message>
            <source>Getting the gist</source>
            <translation>Captando la idea</translation>
        </message>
        <message>
            <source>None of these are in your playlist</source>
            <translation>Nada de esto está en tu lista</translation>
        </message>
        <message>
            <source>The suggested titles are not available from your provider. Try a different description.</source>
            <translation>Los títulos sugeridos no están disponibles en tu proveedor. Prueba con otra descripción.</translation>
        </message>
        <message>
            <source>AI search is unavailable right now</source>
            <translation>La búsqueda IA no está disponible ahora mismo</translation>
        </message>
        <message>
            <source>Too many searches in a row. Give it a moment.</source>
            <translation>Demasiadas búsquedas seguidas. Espera un momento.</translation>
        </message>
        <message>
            <source>You have used all of today's searches. They come back tomorrow.</source>
            <translation>Has usado todas las búsquedas de hoy. Vuelven mañana.</translation>
        </message>
        <message>
            <source>The search failed. Try again.</source>
            <translation>La búsqueda ha fallado. Inténtalo de nuevo.</translation>
        </message>
        <message>
            <source>Describe what you are after</source>
            <translation>Describe lo que buscas</translation>
        </message>
        <message>
            <source>Tap an example, or describe what you feel like.</source>
            <translation>Toca un ejemplo o describe lo que te apetece.</translation>
        </message>
        <message>
            <source>A psychological thriller from the 90s</source>
            <translation>Un thriller psicológico de los noventa</translation>
        </message>
        <message>
            <source>A light comedy for the whole family</source>
            <translation>Una comedia ligera para ver en familia</translation>
        </message>
        <message>
            <source>The best films of Martin Scorsese</source>
            <translation>Las mejores películas de Pedro Almodóvar</translation>
        </message>
        <message>
            <source>A series to binge this weekend</source>
            <translation>Una serie para maratonear este fin de semana</translation>
        </message>
    </context>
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
        <name>AppearancePanel</name>
        <message>
            <source>Language</source>
            <translation>Idioma</translation>
        </message>
        <message>
            <source>Application language</source>
            <translation>Idioma de la aplicación</translation>
        </message>
        <message>
            <source>Automatic follows the language and region of this device.</source>
            <translation>Automático sigue el idioma y la región de este dispositivo.</translation>
        </message>
        <message>
            <source>Appearance</source>
            <translation>Apariencia</translation>
        </message>
        <message>
            <source>Light mode</source>
            <translation>Modo claro</translation>
        </message>
        <message>
            <source>Use a light interface with dark text. Dark mode remains the default.</source>
            <translation>Usa una interfaz clara con texto oscuro. El modo oscuro sigue siendo el predeterminado.</translation>
        </message>
        <message>
            <source>Limit animations to improve performance</source>
            <translation>Limitar las animaciones para mejorar el rendimiento</translation>
        </message>
        <message>
            <source>Turns off the tinted background on hover and the animated loading marks, for a steadier interface on modest devices.</source>
            <translation>Desactiva el fondo teñido al pasar el cursor y los indicadores de carga animados, para una interfaz más estable en dispositivos modestos.</translation>
        </message>
        <message>
            <source>Automatic</source>
            <translation>Automático</translation>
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
        <name>BackendAuthDialog</name>
        <message>
            <source>Email</source>
            <translation>Correo electrónico</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Contraseña</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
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
        <name>CastPicker</name>
        <message>
            <source>Cast to TV</source>
            <translation>Transmitir a la TV</translation>
        </message>
        <message>
            <source>Searching for devices...</source>
            <translation>Buscando dispositivos...</translation>
        </message>
        <message>
            <source>Discovery failed</source>
            <translation>Error al buscar dispositivos</translation>
        </message>
        <message>
            <source>Check your network and firewall settings.</source>
            <translation>Comprueba la red y el cortafuegos.</translation>
        </message>
        <message>
            <source>No devices found</source>
            <translation>No se encontraron dispositivos</translation>
        </message>
        <message>
            <source>Make sure your Chromecast is on the same network.</source>
            <translation>Asegúrate de que tu Chromecast esté en la misma red.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Reintentar</translation>
        </message>
        <message>
            <source>Enter IP manually</source>
            <translation>Introducir IP manualmente</translation>
        </message>
        <message>
            <source>Manual connection</source>
            <translation>Conexión manual</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Conectar</translation>
        </message>
        <message>
            <source>Please enter an IP address.</source>
            <translation>Introduce una dirección IP.</translation>
        </message>
        <message>
            <source>Invalid IP address format.</source>
            <translation>Formato de IP no válido.</translation>
        </message>
        <message>
            <source>Port must be between 1 and 65535.</source>
            <translation>El puerto debe estar entre 1 y 65535.</translation>
        </message>
        <message>
            <source>A downloaded copy cannot be cast</source>
            <translation>No se puede transmitir una copia descargada</translation>
        </message>
        <message>
            <source>A TV plays titles from the playlist, which no longer offers this one.</source>
            <translation>La TV reproduce los títulos desde la lista, que ya no ofrece este.</translation>
        </message>
    </context>
    <context>
        <name>ChangePasswordDialog</name>
        <message>
            <source>Change password</source>
            <translation>Cambiar la contraseña</translation>
        </message>
        <message>
            <source>Current password</source>
            <translation>Contraseña actual</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>Nueva contraseña</translation>
        </message>
        <message>
            <source>Confirm new password</source>
            <translation>Confirmar la nueva contraseña</translation>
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
        <name>ContentPanel</name>
        <message>
            <source>Movie &amp; TV info</source>
            <translation>Información de películas y series</translation>
        </message>
        <message>
            <source>Follows application language</source>
            <translation>Sigue el idioma de la aplicación</translation>
        </message>
        <message>
            <source>Titles, overviews, and artwork from TMDB use the same language as the app. Change the app language under Appearance &amp; language.</source>
            <translation>Los títulos, sinopsis e imágenes de TMDB usan el mismo idioma que la aplicación. Cambia el idioma de la app en Apariencia e idioma.</translation>
        </message>
        <message>
            <source>Canonical catalogue</source>
            <translation>Catálogo canónico</translation>
        </message>
        <message>
            <source>Preferred languages</source>
            <translation>Idiomas preferidos</translation>
        </message>
        <message>
            <source>Used to choose the best IPTV variant without assuming a country or language.</source>
            <translation>Se usa para elegir la mejor variante IPTV sin suponer un país o un idioma.</translation>
        </message>
        <message>
            <source>Catalog display</source>
            <translation>Presentación del catálogo</translation>
        </message>
        <message>
            <source>Manage hidden categories</source>
            <translation>Gestionar las categorías ocultas</translation>
        </message>
        <message>
            <source>Turn off categories you do not want to see in Movies, Series, and Live TV.</source>
            <translation>Desactiva las categorías que no quieres ver en Películas, Series y TV en directo.</translation>
        </message>
        <message>
            <source>Show raw IPTV entries</source>
            <translation>Mostrar las entradas IPTV sin procesar</translation>
        </message>
        <message>
            <source>Disable canonical grouping and show every playlist entry separately.</source>
            <translation>Desactiva la agrupación canónica y muestra cada entrada de la lista por separado.</translation>
        </message>
        <message>
            <source>Incognito mode</source>
            <translation>Modo incógnito</translation>
        </message>
        <message>
            <source>While on, nothing you watch is recorded: no history, no resume position, and no effect on recommendations. Turns off when you restart the app.</source>
            <translation>Mientras está activo, no se registra nada de lo que ves: sin historial, sin posición de reanudación y sin efecto en las recomendaciones. Se desactiva al reiniciar la aplicación.</translation>
        </message>
        <message>
            <source>History &amp; recommendations</source>
            <translation>Historial y recomendaciones</translation>
        </message>
        <message>
            <source>Clear continue watching</source>
            <translation>Borrar seguir viendo</translation>
        </message>
        <message>
            <source>Removes movie and series progress and resets recommendations. Live channels are not stored in this history.</source>
            <translation>Elimina el progreso de películas y series y restablece las recomendaciones. Los canales en directo no se guardan en este historial.</translation>
        </message>
        <message>
            <source>Clear continue watching?</source>
            <translation>¿Borrar seguir viendo?</translation>
        </message>
        <message>
            <source>All saved progress and derived preferences will be deleted across all your devices. You cannot undo this.</source>
            <translation>Todo el progreso guardado y las preferencias derivadas se eliminarán en todos tus dispositivos. No se puede deshacer.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Borrar</translation>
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
            <source>This address does not lead to an M3U playlist. Check the address.</source>
            <translation>Esta dirección no lleva a una lista M3U. Comprueba la dirección.</translation>
        </message>
        <message>
            <source>The playlist address answered HTTP %1. Check the address.</source>
            <translation>La dirección de la lista respondió HTTP %1. Comprueba la dirección.</translation>
        </message>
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
        <message>
            <source>Configuring playlists…</source>
            <translation>Configurando las listas…</translation>
        </message>
        <message>
            <source>Playlists updated</source>
            <translation>Listas actualizadas</translation>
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
            <source>Playlist loading cancelled</source>
            <translation>Carga de la lista cancelada</translation>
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
            <extracomment>Lead of a failure message; the error's text follows. Keep the trailing space.</extracomment>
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
        <name>HeroActions</name>
        <message>
            <source>Not ready yet</source>
            <translation>Aún no disponible</translation>
        </message>
        <message>
            <source>Watch</source>
            <translation>Ver</translation>
        </message>
        <message>
            <source>Details</source>
            <translation>Detalles</translation>
        </message>
    </context>
    <context>
        <name>HeroCarousel</name>
        <message>
            <source>Don't miss</source>
            <translation>No te lo pierdas</translation>
        </message>
    </context>
    <context>
        <name>HiddenCategoriesScreen</name>
        <message>
            <source>Back</source>
            <translation>Atrás</translation>
        </message>
        <message>
            <source>Hidden categories</source>
            <translation>Categorías ocultas</translation>
        </message>
        <message>
            <source>Search categories…</source>
            <translation>Buscar categorías…</translation>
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
        <name>HomeScreen</name>
        <message>
            <source>Playlist refresh failed</source>
            <translation>Error al actualizar la lista</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Reintentar</translation>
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
        <name>InformationPanel</name>
        <message>
            <source>Support</source>
            <translation>Soporte</translation>
        </message>
        <message>
            <source>OrvanelTV Discord</source>
            <translation>Discord de OrvanelTV</translation>
        </message>
        <message>
            <source>General chat, assistance, tickets and bug reports with the community.</source>
            <translation>Chat general, ayuda, tickets e informes de errores con la comunidad.</translation>
        </message>
        <message>
            <source>Open Discord</source>
            <translation>Abrir Discord</translation>
        </message>
        <message>
            <source>Contact us</source>
            <translation>Contáctanos</translation>
        </message>
        <message>
            <source>A question, an account or billing issue? Reach us by email.</source>
            <translation>¿Una pregunta, un problema con la cuenta o la facturación? Escríbenos por correo.</translation>
        </message>
        <message>
            <source>Send an email</source>
            <translation>Enviar un correo</translation>
        </message>
        <message>
            <source>Legal</source>
            <translation>Información legal</translation>
        </message>
        <message>
            <source>Terms of use</source>
            <translation>Condiciones de uso</translation>
        </message>
        <message>
            <source>What you accept by using OrvanelTV.</source>
            <translation>Lo que aceptas al usar OrvanelTV.</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Abrir</translation>
        </message>
        <message>
            <source>Privacy policy</source>
            <translation>Política de privacidad</translation>
        </message>
        <message>
            <source>What data is collected, why, and your rights over it.</source>
            <translation>Qué datos se recogen, por qué y tus derechos sobre ellos.</translation>
        </message>
    </context>
    <context>
        <name>LiveChannelTray</name>
        <message>
            <source>Live TV</source>
            <translation>TV en directo</translation>
        </message>
        <message>
            <source>Categories unavailable</source>
            <translation>Categories unavailable</translation>
        </message>
        <message>
            <source>All</source>
            <translation>Todo</translation>
        </message>
        <message>
            <source>Favorites</source>
            <translation>Favoritos</translation>
        </message>
        <message>
            <source>Channels could not load</source>
            <translation>No se pudieron cargar los canales</translation>
        </message>
        <message>
            <source>No channels found</source>
            <translation>No se han encontrado canales</translation>
        </message>
        <message>
            <source>Error: </source>
            <translation>Error: </translation>
        </message>
        <message>
            <source>There are no live channels available to switch to.</source>
            <translation>There are no live channels available to switch to.</translation>
        </message>
        <message>
            <source>No channel in this category. Choose another category.</source>
            <translation>No channel in this category. Choose another category.</translation>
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
        <name>LiveSyncButton</name>
        <message>
            <source>Return to live</source>
            <translation>Volver al directo</translation>
        </message>
        <message>
            <source>Live</source>
            <translation>Directo</translation>
        </message>
    </context>
    <context>
        <name>LiveTrayProgramBlocks</name>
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
        <name>NextUpOverlay</name>
        <message>
            <source>Next episode</source>
            <translation>Episodio siguiente</translation>
        </message>
        <message>
            <source>Playing in %1s</source>
            <translation>Se reproduce en %1 s</translation>
        </message>
        <message>
            <source>Season %1 finished</source>
            <translation>Temporada %1 terminada</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Play now</source>
            <translation>Reproducir ahora</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Cerrar</translation>
        </message>
        <message>
            <source>Start season %1</source>
            <translation>Empezar la temporada %1</translation>
        </message>
    </context>
    <context>
        <name>NoPlaylistMessage</name>
        <message>
            <source>No playlist yet</source>
            <translation>Aún no hay lista</translation>
        </message>
        <message>
            <source>Add your IPTV provider's account or an M3U link to this profile to watch live TV, movies and series.</source>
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
        <name>PersonCatalogPanel</name>
        <message>
            <source>Filmography could not load</source>
            <translation>No se pudo cargar la filmografía</translation>
        </message>
        <message>
            <source>Try opening this person again in a moment.</source>
            <translation>Intenta abrir de nuevo esta persona en un momento.</translation>
        </message>
        <message>
            <source>No matching title</source>
            <translation>No matching title</translation>
        </message>
        <message>
            <source>No matching movie or series was found in your playlist.</source>
            <translation>No matching movie or series was found in your playlist.</translation>
        </message>
        <message>
            <source>Films</source>
            <translation>Films</translation>
        </message>
        <message>
            <source>Series</source>
            <translation>Series</translation>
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
        <name>PlaybackIssueOverlay</name>
        <message>
            <source>This live channel may be unavailable from the provider.</source>
            <translation>Puede que este canal no esté disponible en el proveedor.</translation>
        </message>
        <message>
            <source>This title may be unavailable from the provider.</source>
            <translation>Puede que este título no esté disponible en el proveedor.</translation>
        </message>
        <message>
            <source>Also check your internet connection.</source>
            <translation>Comprueba también tu conexión a internet.</translation>
        </message>
        <message>
            <source>Playback could not start</source>
            <translation>No se ha podido iniciar la reproducción</translation>
        </message>
        <message>
            <source>Still trying to open the stream</source>
            <translation>Abriendo el flujo</translation>
        </message>
        <message>
            <source>Live channels can take a moment. If it stays here, this source is probably offline.</source>
            <translation>Los canales en directo pueden tardar un momento. Si sigue así, esta fuente probablemente está fuera de línea.</translation>
        </message>
        <message>
            <source>The stream is taking longer than expected. It may be slow or unavailable.</source>
            <translation>El flujo tarda más de lo previsto. Puede que sea lento o que no esté disponible.</translation>
        </message>
    </context>
    <context>
        <name>PlaybackIssuePanel</name>
        <message>
            <source>Retry</source>
            <translation>Reintentar</translation>
        </message>
    </context>
    <context>
        <name>PlaybackPanel</name>
        <message>
            <source>Live TV</source>
            <translation>TV en directo</translation>
        </message>
        <message>
            <source>Show TV guide under channels</source>
            <translation>Mostrar la guía de TV bajo los canales</translation>
        </message>
        <message>
            <source>Load current and next program from your provider when available.</source>
            <translation>Carga el programa actual y el siguiente desde tu proveedor cuando estén disponibles.</translation>
        </message>
        <message>
            <source>Live channel format</source>
            <translation>Formato de los canales en directo</translation>
        </message>
        <message>
            <source>Default live channel format</source>
            <translation>Formato predeterminado de los canales en directo</translation>
        </message>
        <message>
            <source>Used when opening a channel unless the link already picks a format.</source>
            <translation>Se usa al abrir un canal salvo que el enlace ya elija un formato.</translation>
        </message>
        <message>
            <source>Movies &amp; series</source>
            <translation>Películas y series</translation>
        </message>
        <message>
            <source>How much loads first</source>
            <translation>Cuánto se carga primero</translation>
        </message>
        <message>
            <source>More ahead = smoother on weak Wi‑Fi; less = quicker start. Live TV ignores this.</source>
            <translation>Más adelanto = más fluido con un wifi débil; menos = inicio más rápido. La TV en directo ignora este ajuste.</translation>
        </message>
        <message>
            <source>Skip forward &amp; back</source>
            <translation>Avance y retroceso rápidos</translation>
        </message>
        <message>
            <source>Skip step</source>
            <translation>Salto de avance y retroceso</translation>
        </message>
        <message>
            <source>How far the fast-forward and rewind buttons jump.</source>
            <translation>Cuánto saltan los botones de avance y retroceso rápidos.</translation>
        </message>
        <message>
            <source>Subtitles</source>
            <translation>Subtítulos</translation>
        </message>
        <message>
            <source>Subtitle size</source>
            <translation>Tamaño de los subtítulos</translation>
        </message>
        <message>
            <source>Text size for subtitles during playback.</source>
            <translation>Tamaño del texto de los subtítulos durante la reproducción.</translation>
        </message>
        <message>
            <source>Default playback preferences</source>
            <translation>Preferencias de reproducción predeterminadas</translation>
        </message>
        <message>
            <source>Audio, subtitles &amp; quality</source>
            <translation>Audio, subtítulos y calidad</translation>
        </message>
        <message>
            <source>Preferred audio, subtitle and video quality for playback.</source>
            <translation>Audio, subtítulos y calidad de vídeo preferidos para la reproducción.</translation>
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
        <message>
            <source>Offline file missing and the playlist it was downloaded from is not open.</source>
            <translation>No se encuentra el archivo sin conexión y la lista de la que procede no está abierta.</translation>
        </message>
    </context>
    <context>
        <name>PlayerSourceMenu</name>
        <message>
            <source>Quality / source</source>
            <translation>Calidad / fuente</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Fuente</translation>
        </message>
    </context>
    <context>
        <name>PlayerTracksMenu</name>
        <message>
            <source>Disabled</source>
            <translation>Desactivado</translation>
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
        <name>PlaylistQrPairingDialog</name>
        <message>
            <source>Set up playlists from your phone</source>
            <translation>Configura tus listas desde el teléfono</translation>
        </message>
        <message>
            <source>Preparing…</source>
            <translation>Preparando…</translation>
        </message>
        <message>
            <source>This code has expired. Generate a new one.</source>
            <translation>Este código ha caducado. Genera uno nuevo.</translation>
        </message>
        <message>
            <source>Can't connect. Check your network and try again.</source>
            <translation>No se puede conectar. Comprueba tu red e inténtalo de nuevo.</translation>
        </message>
        <message>
            <source>Generate a new code</source>
            <translation>Generar un código nuevo</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Listo</translation>
        </message>
        <message>
            <source>Waiting for your phone…</source>
            <translation>Esperando a tu teléfono…</translation>
        </message>
        <message>
            <source>Expires in %1:%2</source>
            <translation>Caduca en %1:%2</translation>
        </message>
        <message>
            <source>Profile set up. Set up more on your phone, or tap Done.</source>
            <translation>Perfil configurado. Configura más en tu teléfono o toca Listo.</translation>
        </message>
        <message>
            <source>Scan with your phone and set up your profiles, then tap Done.</source>
            <translation>Escanea con tu teléfono y configura tus perfiles; después toca Listo.</translation>
        </message>
    </context>
    <context>
        <name>OfflineDownloads</name>
        <message>
            <source>This title cannot be downloaded: “%1”, downloaded from another playlist, uses the same id. Remove that download first.</source>
            <translation>Este título no se puede descargar: «%1», descargado de otra lista, usa el mismo identificador. Elimina primero esa descarga.</translation>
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
        <message numerus="yes">
            <source>Heads up: your IPTV subscription expires in %n day(s) (%1).</source>
            <translation>
                <numerusform>Atención: tu suscripción IPTV caduca en %n día (%1).</numerusform>
                <numerusform>Atención: tu suscripción IPTV caduca en %n días (%1).</numerusform>
            </translation>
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
            <source>Use %1's playlist</source>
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
            <source>You've reached the 5-profile limit.</source>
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
        <name>orvanel::ProfilesManagementModel</name>
        <message numerus="yes">
            <source>Profiles</source>
            <comment>counter label after the number</comment>
            <translation>
                <numerusform>Perfil</numerusform>
                <numerusform>Perfiles</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>Playlist configured</source>
            <comment>counter label after the number</comment>
            <translation>
                <numerusform>Lista configurada</numerusform>
                <numerusform>Listas configuradas</numerusform>
            </translation>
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
        <name>ProviderCard</name>
        <message>
            <source>Current playlist</source>
            <translation>Lista actual</translation>
        </message>
        <message>
            <source>User</source>
            <translation>Usuario</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Tipo</translation>
        </message>
        <message>
            <source>Expiration</source>
            <translation>Caducidad</translation>
        </message>
        <message>
            <source>Edit playlist</source>
            <translation>Editar la lista</translation>
        </message>
        <message>
            <source>Copy M3U playlist URL</source>
            <translation>Copiar la URL de la lista M3U</translation>
        </message>
        <message>
            <source>Uses the default live format set under Playback &amp; Live TV.</source>
            <translation>Usa el formato de directo predeterminado definido en Reproducción y TV en directo.</translation>
        </message>
        <message>
            <source>Copy Player API URL</source>
            <translation>Copiar la URL de la API Player</translation>
        </message>
        <message>
            <source>For troubleshooting or external tools.</source>
            <translation>Para solución de problemas o herramientas externas.</translation>
        </message>
        <message>
            <source>Remove playlist</source>
            <translation>Quitar la lista</translation>
        </message>
        <message>
            <source>Remove this playlist from the current profile without signing out of OrvanelTV.</source>
            <translation>Quita esta lista del perfil actual sin cerrar la sesión de OrvanelTV.</translation>
        </message>
        <message>
            <source>Not provided</source>
            <translation>No indicada</translation>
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
        <name>SeekFeedbackIndicator</name>
        <message numerus="yes">
            <source>%n second(s)</source>
            <translation>
                <numerusform>%n segundo</numerusform>
                <numerusform>%n segundos</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>SendToTv</name>
        <message>
            <source>Send to TV</source>
            <translation>Enviar a la TV</translation>
        </message>
        <message>
            <source>Send to TV?</source>
            <translation>¿Enviar a la TV?</translation>
        </message>
        <message>
            <source>“%1” is connected on the same profile. The video you're watching will start playing on it (resuming a few seconds before your current position).</source>
            <translation>«%1» está conectada en el mismo perfil. El vídeo que estás viendo empezará a reproducirse en ella (reanudando unos segundos antes de tu posición actual).</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>Enviar</translation>
        </message>
        <message>
            <source>Sent to %1</source>
            <translation>Enviado a %1</translation>
        </message>
        <message>
            <source>TV unavailable</source>
            <translation>TV no disponible</translation>
        </message>
        <message>
            <source>Got it</source>
            <translation>Entendido</translation>
        </message>
        <message>
            <source>No TV connected</source>
            <translation>Ninguna TV conectada</translation>
        </message>
        <message>
            <source>Profile not synced</source>
            <translation>Perfil sin sincronizar</translation>
        </message>
        <message>
            <source>Lookup failed</source>
            <translation>No se pudo buscar</translation>
        </message>
        <message>
            <source>Install OrvanelTV on your TV and sign in with the same account, then pick this profile. Your TV will show up here and you'll be able to send playback to it in one tap.</source>
            <translation>Instala OrvanelTV en tu televisor e inicia sesión con la misma cuenta, luego selecciona este perfil. Tu TV aparecerá aquí y podrás enviarle la reproducción con un toque.</translation>
        </message>
        <message>
            <source>This profile is not linked to your OrvanelTV account yet, so your devices cannot see each other. Go back to the profile picker and select it again, or sign in again.</source>
            <translation>Este perfil aún no está vinculado a tu cuenta OrvanelTV, así que tus dispositivos no pueden verse. Vuelve al selector de perfiles y selecciónalo de nuevo, o inicia sesión otra vez.</translation>
        </message>
        <message>
            <source>OrvanelTV could not be reached to list your TVs. Check your connection, then try again. Your TVs may well be on: it is the lookup that failed, not them.</source>
            <translation>No se ha podido contactar con OrvanelTV para listar tus televisores. Comprueba tu conexión y vuelve a intentarlo. Puede que tus TV estén encendidas: lo que ha fallado es la búsqueda, no ellas.</translation>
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
        <name>SeriesDetailExtras</name>
        <message>
            <source>Other sources</source>
            <translation>Otras fuentes</translation>
        </message>
        <message>
            <source>Recommended for you</source>
            <translation>Recomendado para ti</translation>
        </message>
        <message>
            <source>Cast</source>
            <translation>Cast</translation>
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
        <name>SeriesEpisodeTray</name>
        <message>
            <source>Episodes</source>
            <translation>Episodes</translation>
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
        <name>SettingsScreen</name>
        <message>
            <source>Back</source>
            <translation>Atrás</translation>
        </message>
        <message>
            <source>Appearance &amp; language</source>
            <translation>Apariencia e idioma</translation>
        </message>
        <message>
            <source>Playback</source>
            <translation>Reproducción</translation>
        </message>
        <message>
            <source>Content &amp; catalog</source>
            <translation>Contenido y catálogo</translation>
        </message>
        <message>
            <source>OrvanelTV account</source>
            <translation>Cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Profiles &amp; playlists</source>
            <translation>Perfiles y listas</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Información</translation>
        </message>
        <message>
            <source>Downloads</source>
            <translation>Descargas</translation>
        </message>
        <message>
            <source>App language and visual effects.</source>
            <translation>Idioma de la aplicación y efectos visuales.</translation>
        </message>
        <message>
            <source>Live TV guide, video quality, audio and subtitles.</source>
            <translation>Guía de TV, calidad de vídeo, audio y subtítulos.</translation>
        </message>
        <message>
            <source>Languages, hidden categories, continue watching, and catalog display.</source>
            <translation>Idiomas, categorías ocultas, seguir viendo y presentación del catálogo.</translation>
        </message>
        <message>
            <source>Sign-in, sync and account security.</source>
            <translation>Inicio de sesión, sincronización y seguridad de la cuenta.</translation>
        </message>
        <message>
            <source>One playlist per profile, with separate favorites and history.</source>
            <translation>Una lista por perfil, con favoritos e historial separados.</translation>
        </message>
        <message>
            <source>Linux app, community, support and legal documents.</source>
            <translation>Aplicación Linux, comunidad, soporte y documentos legales.</translation>
        </message>
        <message>
            <source>Offline download folder.</source>
            <translation>Carpeta de descargas sin conexión.</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Ajustes</translation>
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
            <source>Check your internet connection. If it works, the problem is your provider's, not the app's.</source>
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
            <source>The playlist link was not found (HTTP 404). Check its address in the profile's playlist.</source>
            <translation>No se encontró el enlace de la lista (HTTP 404). Comprueba su dirección en la lista del perfil.</translation>
        </message>
        <message>
            <source>The provider answered with an error (HTTP %1). The problem is your provider's, not the app's.</source>
            <translation>El proveedor respondió con un error (HTTP %1). El problema es de tu proveedor, no de la aplicación.</translation>
        </message>
    </context>
    <context>
        <name>StoragePanel</name>
        <message>
            <source>Offline downloads</source>
            <translation>Descargas sin conexión</translation>
        </message>
        <message>
            <source>Choose where downloaded movies and episodes are stored. The default is inside the app data folder. Avoid cloud-synced or network folders for more reliable downloads.</source>
            <translation>Elige dónde se guardan las películas y los episodios descargados. Por defecto se guardan en la carpeta de datos de la aplicación. Evita las carpetas sincronizadas con la nube o de red para descargas más fiables.</translation>
        </message>
        <message>
            <source>Choose folder…</source>
            <translation>Elegir carpeta…</translation>
        </message>
        <message>
            <source>Use default folder</source>
            <translation>Usar la carpeta predeterminada</translation>
        </message>
    </context>
    <context>
        <name>SubscriptionPanel</name>
        <message>
            <source>Profiles</source>
            <translation>Perfiles</translation>
        </message>
        <message>
            <source>Active profile playlist</source>
            <translation>Lista del perfil activo</translation>
        </message>
        <message>
            <source>No playlist yet</source>
            <translation>Aún no hay lista</translation>
        </message>
        <message>
            <source>Add a playlist to this profile to enable live TV, movies and series.</source>
            <translation>Añade una lista a este perfil para activar el directo, las películas y las series.</translation>
        </message>
        <message>
            <source>Add playlist</source>
            <translation>Añadir lista</translation>
        </message>
        <message>
            <source>Refresh</source>
            <translation>Actualización</translation>
        </message>
        <message>
            <source>Refresh playlist</source>
            <translation>Actualizar la lista</translation>
        </message>
        <message>
            <source>Reload movies, series, and channels from the active profile playlist.</source>
            <translation>Vuelve a cargar las películas, series y canales desde la lista del perfil activo.</translation>
        </message>
        <message>
            <source>Refresh now</source>
            <translation>Actualizar ahora</translation>
        </message>
        <message>
            <source>Cancel refresh</source>
            <translation>Cancelar la actualización</translation>
        </message>
        <message>
            <source>Automatic playlist refresh</source>
            <translation>Actualización automática de la lista</translation>
        </message>
        <message>
            <source>Cached content opens immediately; updates run in the background for this profile.</source>
            <translation>El contenido en caché se muestra de inmediato; las actualizaciones se ejecutan en segundo plano para este perfil.</translation>
        </message>
        <message>
            <source>Remove this playlist?</source>
            <translation>¿Quitar esta lista?</translation>
        </message>
        <message>
            <source>This removes the playlist from the current profile. Your OrvanelTV account stays connected.</source>
            <translation>Esto quita la lista del perfil actual. Tu cuenta OrvanelTV sigue conectada.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Cancelar</translation>
        </message>
        <message>
            <source>Remove playlist</source>
            <translation>Quitar la lista</translation>
        </message>
        <message>
            <source>Manual only</source>
            <translation>Solo manual</translation>
        </message>
        <message>
            <source>Every opening</source>
            <translation>Cada vez que se abre</translation>
        </message>
        <message>
            <source>Once per day</source>
            <translation>Una vez al día</translation>
        </message>
        <message>
            <source> (recommended)</source>
            <translation> (recomendado)</translation>
        </message>
        <message>
            <source>Once per week</source>
            <translation>Una vez a la semana</translation>
        </message>
        <message>
            <source>Once per month</source>
            <translation>Una vez al mes</translation>
        </message>
        <message>
            <source>Last refresh: never</source>
            <translation>Última actualización: nunca</translation>
        </message>
        <message>
            <source>Last refresh: </source>
            <translation>Última actualización: </translation>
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
        <name>TracksMenuButton</name>
        <message>
            <source>No other audio track</source>
            <translation>No hay otra pista de audio</translation>
        </message>
        <message>
            <source>No subtitles</source>
            <translation>Sin subtítulos</translation>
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
        <name>VodBottomBar</name>
        <message>
            <source>Previous episode</source>
            <translation>Episodio anterior</translation>
        </message>
        <message>
            <source>Next episode</source>
            <translation>Episodio siguiente</translation>
        </message>
        <message>
            <source>Episodes</source>
            <translation>Episodios</translation>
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
        <message>
            <source>Watch the trailer</source>
            <translation>Ver el tráiler</translation>
        </message>
    </context>
    <context>
        <name>VodDetailInfoColumn</name>
        <message>
            <source>Synopsis</source>
            <translation>Synopsis</translation>
        </message>
        <message>
            <source>Cast</source>
            <translation>Cast</translation>
        </message>
        <message>
            <source>Director: </source>
            <translation>Director: </translation>
        </message>
        <message>
            <source>Recommended for you</source>
            <translation>Recomendado para ti</translation>
        </message>
        <message>
            <source>Other sources</source>
            <translation>Otras fuentes</translation>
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
        <name>VodInterruptionNotice</name>
        <message>
            <source>Connection lost</source>
            <translation>Conexión perdida</translation>
        </message>
        <message>
            <source>Playback is paused where you left it. It resumes on its own as soon as the connection is back.</source>
            <translation>La reproducción está en pausa donde la dejaste. Se reanuda sola en cuanto vuelva la conexión.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Cerrar</translation>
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
        <name>orvanel::BackendAccountSectionModel</name>
        <message>
            <source>Sign in to recover your profiles, playlists, favorites, history and preferences on this device.</source>
            <translation>Inicia sesión para recuperar tus perfiles, listas, favoritos, historial y preferencias en este dispositivo.</translation>
        </message>
        <message>
            <source>Your profiles and playlists are linked to your OrvanelTV account.</source>
            <translation>Tus perfiles y listas están vinculados a tu cuenta OrvanelTV.</translation>
        </message>
        <message>
            <source>Sync is active for %1. Profiles, playlists and history can follow you across devices.</source>
            <translation>La sincronización está activa para %1. Los perfiles, las listas y el historial pueden seguirte en todos tus dispositivos.</translation>
        </message>
        <message>
            <source>Version %1 (build %2)</source>
            <translation>Versión %1 (build %2)</translation>
        </message>
        <message>
            <source>OrvanelTV account synced</source>
            <translation>Cuenta OrvanelTV sincronizada</translation>
        </message>
        <message>
            <source>OrvanelTV account sync failed: </source>
            <translation>Error al sincronizar la cuenta OrvanelTV: </translation>
        </message>
        <message>
            <source>Signed out of OrvanelTV account</source>
            <translation>Sesión cerrada en la cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Account deleted</source>
            <translation>Cuenta eliminada</translation>
        </message>
        <message>
            <source>OrvanelTV account connected</source>
            <translation>Cuenta OrvanelTV conectada</translation>
        </message>
        <message>
            <source>Password changed</source>
            <translation>Contraseña cambiada</translation>
        </message>
    </context>
    <context>
        <name>orvanel::BackendAuthDialogModel</name>
        <message>
            <source>Enter a valid email</source>
            <translation>Introduce un correo electrónico válido</translation>
        </message>
        <message>
            <source>Use at least 8 characters</source>
            <translation>Usa al menos 8 caracteres</translation>
        </message>
        <message>
            <source>Create your OrvanelTV account</source>
            <translation>Crea tu cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Connect OrvanelTV account</source>
            <translation>Conectar la cuenta OrvanelTV</translation>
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
            <source>I already have a OrvanelTV account</source>
            <translation>Ya tengo una cuenta OrvanelTV</translation>
        </message>
        <message>
            <source>Create a OrvanelTV account</source>
            <translation>Crear una cuenta OrvanelTV</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ChangePasswordDialogModel</name>
        <message>
            <source>Required</source>
            <translation>Obligatorio</translation>
        </message>
        <message>
            <source>Passwords do not match</source>
            <translation>Las contraseñas no coinciden</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ContentPanelModel</name>
        <message>
            <source>Current: </source>
            <translation>Actualmente: </translation>
        </message>
        <message>
            <source>Continue watching cleared</source>
            <translation>Seguir viendo borrado</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ContinueWatchingSection</name>
        <message>
            <source>Not in this playlist</source>
            <translation>No está en esta lista</translation>
        </message>
        <message>
            <source>Removed from Continue watching</source>
            <translation>Quitado de Seguir viendo</translation>
        </message>
        <message>
            <source>“%1” is not in this playlist.</source>
            <translation>«%1» no está en esta lista.</translation>
        </message>
        <message>
            <source>Remove</source>
            <translation>Quitar</translation>
        </message>
        <message>
            <source>Playlist not loaded</source>
            <translation>Lista no cargada</translation>
        </message>
        <message>
            <source>“%1” cannot play: the playlist did not load.</source>
            <translation>«%1» no se puede reproducir: la lista no se cargó.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Reintentar</translation>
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
        <name>orvanel::HiddenCategoriesModel</name>
        <message>
            <source>No categories match your search.</source>
            <translation>Ninguna categoría coincide con tu búsqueda.</translation>
        </message>
        <message>
            <source>Movie categories could not load</source>
            <translation>No se pudieron cargar las categorías de películas</translation>
        </message>
        <message>
            <source>Series categories could not load</source>
            <translation>No se pudieron cargar las categorías de series</translation>
        </message>
        <message>
            <source>Live categories could not load</source>
            <translation>No se pudieron cargar las categorías del directo</translation>
        </message>
        <message>
            <source>No movies found</source>
            <translation>No se han encontrado películas</translation>
        </message>
        <message>
            <source>No series found</source>
            <translation>No se han encontrado series</translation>
        </message>
        <message>
            <source>No channels found</source>
            <translation>No se han encontrado canales</translation>
        </message>
        <message>
            <source>Try another category name.</source>
            <translation>Prueba con otro nombre de categoría.</translation>
        </message>
        <message>
            <source>Try reopening hidden categories in a moment.</source>
            <translation>Vuelve a abrir las categorías ocultas en un momento.</translation>
        </message>
        <message>
            <source>Movie categories are not available yet.</source>
            <translation>Las categorías de películas aún no están disponibles.</translation>
        </message>
        <message>
            <source>Series categories are not available yet.</source>
            <translation>Las categorías de series aún no están disponibles.</translation>
        </message>
        <message>
            <source>Live TV categories are not available yet.</source>
            <translation>Las categorías de TV en directo aún no están disponibles.</translation>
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
            <source>Live TV</source>
            <translation>TV en directo</translation>
        </message>
    </context>
    <context>
        <name>orvanel::HomeHeroBanner</name>
        <message>
            <source>The playlist is still being prepared, please wait a moment before browsing the catalog.</source>
            <translation>La lista aún se está preparando, espera unos instantes antes de explorar el catálogo.</translation>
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
        <name>orvanel::InformationPanelModel</name>
        <message>
            <source>Unable to open Discord.</source>
            <translation>No se puede abrir Discord.</translation>
        </message>
        <message>
            <source>Unable to open your mail app.</source>
            <translation>No se puede abrir tu aplicación de correo.</translation>
        </message>
        <message>
            <source>This document could not be opened.</source>
            <translation>No se pudo abrir este documento.</translation>
        </message>
    </context>
    <context>
        <name>orvanel::PersonCatalogPanelModel</name>
        <message>
            <source>Avec </source>
            <translation>Avec </translation>
        </message>
    </context>
    <context>
        <name>orvanel::PlaybackPanelModel</name>
        <message>
            <source>Small</source>
            <translation>Pequeño</translation>
        </message>
        <message>
            <source>Medium</source>
            <translation>Mediano</translation>
        </message>
        <message>
            <source>Large</source>
            <translation>Grande</translation>
        </message>
        <message>
            <source>Automatic</source>
            <translation>Automático</translation>
        </message>
        <message>
            <source>Original language</source>
            <translation>Idioma original</translation>
        </message>
        <message>
            <source>Profile language</source>
            <translation>Idioma del perfil</translation>
        </message>
        <message>
            <source>Dubbed if available</source>
            <translation>Doblaje si está disponible</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Ninguno</translation>
        </message>
        <message>
            <source>English</source>
            <translation>Inglés</translation>
        </message>
        <message>
            <source>Best quality</source>
            <translation>Mejor calidad</translation>
        </message>
        <message>
            <source>HD max</source>
            <translation>HD máx.</translation>
        </message>
        <message>
            <source>Data saver</source>
            <translation>Ahorro de datos</translation>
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
        <name>orvanel::SeriesDiscoveryBodyModel</name>
        <message>
            <source>Trending series</source>
            <translation>Series en tendencia</translation>
        </message>
        <message>
            <source>Because you watched </source>
            <translation>Porque viste </translation>
        </message>
        <message>
            <source>Must-watch</source>
            <translation>Imprescindibles</translation>
        </message>
        <message>
            <source>New arrivals</source>
            <translation>Novedades</translation>
        </message>
        <message>
            <source>Popular </source>
            <translation>Popular en </translation>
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
        <name>orvanel::StoragePanelModel</name>
        <message>
            <source>Default (app data folder)</source>
            <translation>Predeterminada (carpeta de datos de la aplicación)</translation>
        </message>
        <message>
            <source>Download folder updated</source>
            <translation>Carpeta de descargas actualizada</translation>
        </message>
        <message>
            <source>Using default download folder</source>
            <translation>Usando la carpeta de descargas predeterminada</translation>
        </message>
    </context>
    <context>
        <name>orvanel::SubscriptionPanelModel</name>
        <message>
            <source>Refreshing playlist</source>
            <translation>Actualizando la lista</translation>
        </message>
        <message>
            <source> copied</source>
            <translation> copiado</translation>
        </message>
        <message>
            <source>Playlist URL</source>
            <translation>URL de la lista</translation>
        </message>
        <message>
            <source>Player API URL</source>
            <translation>URL de la API Player</translation>
        </message>
        <message>
            <source>No playlist configured for this profile</source>
            <translation>No hay ninguna lista configurada para este perfil</translation>
        </message>
        <message>
            <source>Playlist removed from this profile</source>
            <translation>Lista quitada de este perfil</translation>
        </message>
        <message>
            <source>Could not remove playlist: </source>
            <translation>No se pudo quitar la lista: </translation>
        </message>
        <message>
            <source>Saved</source>
            <translation>Guardado</translation>
        </message>
    </context>
    <context>
        <name>orvanel::VodDetailOverlayModel</name>
        <message>
            <source>Could not open YouTube.</source>
            <translation>No se pudo abrir YouTube.</translation>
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
    </context>
    <context>
        <name>orvanel::VodDiscoveryBodyModel</name>
        <message>
            <source>Trending movies</source>
            <translation>Películas en tendencia</translation>
        </message>
        <message>
            <source>Because you watched </source>
            <translation>Porque viste </translation>
        </message>
        <message>
            <source>Must-watch</source>
            <translation>Imprescindibles</translation>
        </message>
        <message>
            <source>New arrivals</source>
            <translation>Novedades</translation>
        </message>
        <message>
            <source>Popular </source>
            <translation>Popular en </translation>
        </message>
    </context>
</TS>
