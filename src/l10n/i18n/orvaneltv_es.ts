<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es">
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
    <name>RoutePlaceholder</name>
    <message>
        <source>This screen is on its way.</source>
        <translation>Esta pantalla llegará pronto.</translation>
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
</TS>
