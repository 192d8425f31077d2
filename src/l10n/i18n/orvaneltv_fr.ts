<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>ErrorText</name>
    <message>
        <source>Connection timeout</source>
        <translation>Délai de connexion dépassé</translation>
    </message>
    <message>
        <source>Server response timeout</source>
        <translation>Délai de réponse du serveur dépassé</translation>
    </message>
    <message>
        <source>Cannot reach server</source>
        <translation>Impossible de joindre le serveur</translation>
    </message>
    <message>
        <source>Cannot reach OrvanelTV backend</source>
        <translation>Impossible de joindre le service OrvanelTV</translation>
    </message>
    <message>
        <source>Network error</source>
        <translation>Erreur réseau</translation>
    </message>
    <message>
        <source>Empty backend response</source>
        <translation>Réponse vide du service OrvanelTV</translation>
    </message>
    <message>
        <source>Failed to change password</source>
        <translation>Impossible de modifier le mot de passe</translation>
    </message>
    <message>
        <source>The video player could not start</source>
        <translation>Le lecteur vidéo n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>This stream address cannot be played</source>
        <translation>Cette adresse de flux ne peut pas être lue</translation>
    </message>
    <message>
        <source>Backend error: </source>
        <translation>Erreur du service OrvanelTV : </translation>
    </message>
    <message>
        <source>Server error: </source>
        <translation>Erreur du serveur : </translation>
    </message>
    <message>
        <source>Network error: </source>
        <translation>Erreur réseau : </translation>
    </message>
    <message>
        <source>The video player could not start: </source>
        <translation>Le lecteur vidéo n&apos;a pas pu démarrer : </translation>
    </message>
    <message>
        <source>The stream could not be loaded: </source>
        <translation>Le flux n&apos;a pas pu être chargé : </translation>
    </message>
    <message>
        <source>Error: </source>
        <extracomment>Lead of a failure message; the error&apos;s text follows. Keep the trailing space.</extracomment>
        <translation>Erreur : </translation>
    </message>
</context>
<context>
    <name>RoutePlaceholder</name>
    <message>
        <source>This screen is on its way.</source>
        <translation>Cet écran arrive bientôt.</translation>
    </message>
</context>
<context>
    <name>orvanel::AppRouter</name>
    <message>
        <source>OrvanelTV account</source>
        <translation>Compte OrvanelTV</translation>
    </message>
    <message>
        <source>Who is watching?</source>
        <translation>Qui regarde ?</translation>
    </message>
    <message>
        <source>Getting things ready</source>
        <translation>Préparation en cours</translation>
    </message>
    <message>
        <source>Home</source>
        <translation>Accueil</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Direct</translation>
    </message>
    <message>
        <source>Movies</source>
        <translation>Films</translation>
    </message>
    <message>
        <source>Series</source>
        <translation>Séries</translation>
    </message>
    <message>
        <source>AI search</source>
        <translation>Recherche IA</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Hidden categories</source>
        <translation>Catégories masquées</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profils</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Lecteur</translation>
    </message>
    <message>
        <source>Page not found</source>
        <translation>Page introuvable</translation>
    </message>
</context>
</TS>
