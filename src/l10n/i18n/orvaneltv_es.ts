<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
<context>
    <name>BetaBadge</name>
    <message>
        <source>Beta</source>
        <extracomment>The version badge; the same word in every language.</extracomment>
        <translation>Beta</translation>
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
        <source>I already have a OrvanelTV account</source>
        <translation>Ya tengo una cuenta OrvanelTV</translation>
    </message>
    <message>
        <source>Create a OrvanelTV account</source>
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
    <name>RoutePlaceholder</name>
    <message>
        <source>This screen is on its way.</source>
        <translation>Esta pantalla llegará pronto.</translation>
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
</TS>
