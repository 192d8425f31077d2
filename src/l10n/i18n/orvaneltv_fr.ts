<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
    <context>
        <name>AccountPanel</name>
        <message>
            <source>OrvanelTV account</source>
            <translation>Compte OrvanelTV</translation>
        </message>
        <message>
            <source>Connected</source>
            <translation>Connecté</translation>
        </message>
        <message>
            <source>Not connected</source>
            <translation>Non connecté</translation>
        </message>
        <message>
            <source>Connect OrvanelTV account</source>
            <translation>Connecter le compte OrvanelTV</translation>
        </message>
        <message>
            <source>Resync account</source>
            <translation>Resynchroniser le compte</translation>
        </message>
        <message>
            <source>Sign out</source>
            <translation>Se déconnecter</translation>
        </message>
        <message>
            <source>Delete account</source>
            <translation>Supprimer le compte</translation>
        </message>
        <message>
            <source>This action is irreversible. Your account, profiles, favorites and history will be permanently deleted.</source>
            <translation>Cette action est irréversible. Votre compte, vos profils, vos favoris et votre historique seront définitivement supprimés.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Delete permanently</source>
            <translation>Supprimer définitivement</translation>
        </message>
        <message>
            <source>Change password</source>
            <translation>Changer le mot de passe</translation>
        </message>
    </context>
    <context>
        <name>AccountPasswordField</name>
        <message>
            <source>Hide password</source>
            <translation>Masquer le mot de passe</translation>
        </message>
        <message>
            <source>Show password</source>
            <translation>Afficher le mot de passe</translation>
        </message>
    </context>
    <context>
        <name>AiSearchPromptBar</name>
        <message>
            <source>Describe what you feel like watching</source>
            <translation>Décrivez ce que vous avez envie de regarder</translation>
        </message>
        <message>
            <source>Clear search</source>
            <translation>Effacer la recherche</translation>
        </message>
        <message>
            <source>Stop the search</source>
            <translation>Arrêter la recherche</translation>
        </message>
        <message>
            <source>Search</source>
            <translation>Chercher</translation>
        </message>
    </context>
    <context>
        <name>AiSearchResultsGrid</name>
        <message>
            <source>Movies</source>
            <translation>Films</translation>
        </message>
        <message>
            <source>Series</source>
            <translation>Séries</translation>
        </message>
    </context>
    <context>
        <name>AiSearchScreen</name>
        <message>
            <source>Back</source>
            <translation>Retour</translation>
        </message>
        <message>
            <source>AI search</source>
            <translation>Recherche IA</translation>
        </message>
    </context>
    <context>
        <name>AiSearchStatusView</name>
        <message>
            <source>Digging through your playlist</source>
            <translation>On fouille votre playlist</translation>
        </message>
        <message>
            <source>Chasing down the last clues</source>
            <translation>On traque les derniers indices</translation>
        </message>
        <message>
            <source>Getting the gist</source>
            <translation>On capte l'idée</translation>
        </message>
        <message>
            <source>None of these are in your playlist</source>
            <translation>Rien de tout ça dans votre playlist</translation>
        </message>
        <message>
            <source>The suggested titles are not available from your provider. Try a different description.</source>
            <translation>Les titres proposés ne sont pas disponibles chez votre fournisseur. Essayez une autre description.</translation>
        </message>
        <message>
            <source>AI search is unavailable right now</source>
            <translation>Recherche IA indisponible pour le moment</translation>
        </message>
        <message>
            <source>Too many searches in a row. Give it a moment.</source>
            <translation>Trop de recherches d'affilée. Patientez quelques instants.</translation>
        </message>
        <message>
            <source>You have used all of today's searches. They come back tomorrow.</source>
            <translation>Vous avez utilisé toutes vos recherches du jour. Elles reviennent demain.</translation>
        </message>
        <message>
            <source>The search failed. Try again.</source>
            <translation>La recherche a échoué. Réessayez.</translation>
        </message>
        <message>
            <source>Describe what you are after</source>
            <translation>Décrivez ce que vous cherchez</translation>
        </message>
        <message>
            <source>Tap an example, or describe what you feel like.</source>
            <translation>Touchez un exemple ou décrivez votre envie.</translation>
        </message>
        <message>
            <source>A psychological thriller from the 90s</source>
            <translation>Un thriller psychologique des années 90</translation>
        </message>
        <message>
            <source>A light comedy for the whole family</source>
            <translation>Une comédie légère à regarder en famille</translation>
        </message>
        <message>
            <source>The best films of Martin Scorsese</source>
            <translation>Les meilleurs films d'Agnès Varda</translation>
        </message>
        <message>
            <source>A series to binge this weekend</source>
            <translation>Une série à dévorer ce week-end</translation>
        </message>
    </context>
    <context>
        <name>AppUpdateGate</name>
        <message>
            <source>Update required</source>
            <translation>Mise à jour requise</translation>
        </message>
        <message>
            <source>This version of OrvanelTV is no longer supported. Install the latest one to keep using the app.</source>
            <translation>Cette version de OrvanelTV n'est plus prise en charge. Installez la dernière pour continuer à utiliser l'application.</translation>
        </message>
        <message>
            <source>Download the latest version</source>
            <translation>Télécharger la dernière version</translation>
        </message>
        <message>
            <source>The download page could not be opened. Open this address from another device:</source>
            <translation>La page de téléchargement n'a pas pu s'ouvrir. Ouvrez cette adresse depuis un autre appareil :</translation>
        </message>
        <message>
            <source>Version %1 (build %2)</source>
            <translation>Version %1 (build %2)</translation>
        </message>
    </context>
    <context>
        <name>AppearancePanel</name>
        <message>
            <source>Language</source>
            <translation>Langue</translation>
        </message>
        <message>
            <source>Application language</source>
            <translation>Langue de l'application</translation>
        </message>
        <message>
            <source>Automatic follows the language and region of this device.</source>
            <translation>Automatique suit la langue et la région de cet appareil.</translation>
        </message>
        <message>
            <source>Appearance</source>
            <translation>Apparence</translation>
        </message>
        <message>
            <source>Light mode</source>
            <translation>Mode clair</translation>
        </message>
        <message>
            <source>Use a light interface with dark text. Dark mode remains the default.</source>
            <translation>Utilise une interface claire avec textes sombres. Le mode sombre reste le choix par défaut.</translation>
        </message>
        <message>
            <source>Limit animations to improve performance</source>
            <translation>Limiter les animations pour optimiser les performances</translation>
        </message>
        <message>
            <source>Turns off the tinted background on hover and the animated loading marks, for a steadier interface on modest devices.</source>
            <translation>Coupe le fond teinté au survol et les indicateurs de chargement animés, pour une interface plus stable sur les appareils modestes.</translation>
        </message>
        <message>
            <source>Automatic</source>
            <translation>Automatique</translation>
        </message>
    </context>
    <context>
        <name>AppleSearchControl</name>
        <message>
            <source>Search</source>
            <translation>Rechercher</translation>
        </message>
    </context>
    <context>
        <name>BackendAuthDialog</name>
        <message>
            <source>Email</source>
            <translation>Email</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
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
            <translation>Caster vers la TV</translation>
        </message>
        <message>
            <source>Searching for devices...</source>
            <translation>Recherche d'appareils...</translation>
        </message>
        <message>
            <source>Discovery failed</source>
            <translation>Découverte impossible</translation>
        </message>
        <message>
            <source>Check your network and firewall settings.</source>
            <translation>Vérifiez votre réseau et votre pare-feu.</translation>
        </message>
        <message>
            <source>No devices found</source>
            <translation>Aucun appareil trouvé</translation>
        </message>
        <message>
            <source>Make sure your Chromecast is on the same network.</source>
            <translation>Vérifiez que votre Chromecast est sur le même réseau.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
        <message>
            <source>Enter IP manually</source>
            <translation>Entrer l'IP manuellement</translation>
        </message>
        <message>
            <source>Manual connection</source>
            <translation>Connexion manuelle</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Connecter</translation>
        </message>
        <message>
            <source>Please enter an IP address.</source>
            <translation>Saisissez une adresse IP.</translation>
        </message>
        <message>
            <source>Invalid IP address format.</source>
            <translation>Format d'adresse IP invalide.</translation>
        </message>
        <message>
            <source>Port must be between 1 and 65535.</source>
            <translation>Le port doit être compris entre 1 et 65535.</translation>
        </message>
        <message>
            <source>A downloaded copy cannot be cast</source>
            <translation>Impossible de caster une copie téléchargée</translation>
        </message>
        <message>
            <source>A TV plays titles from the playlist, which no longer offers this one.</source>
            <translation>La TV lit les titres depuis la playlist, qui ne propose plus celui-ci.</translation>
        </message>
    </context>
    <context>
        <name>ChangePasswordDialog</name>
        <message>
            <source>Change password</source>
            <translation>Changer le mot de passe</translation>
        </message>
        <message>
            <source>Current password</source>
            <translation>Mot de passe actuel</translation>
        </message>
        <message>
            <source>New password</source>
            <translation>Nouveau mot de passe</translation>
        </message>
        <message>
            <source>Confirm new password</source>
            <translation>Confirmer le nouveau mot de passe</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Enregistrer</translation>
        </message>
    </context>
    <context>
        <name>ContentPanel</name>
        <message>
            <source>Movie &amp; TV info</source>
            <translation>Infos films et séries</translation>
        </message>
        <message>
            <source>Follows application language</source>
            <translation>Suit la langue de l'application</translation>
        </message>
        <message>
            <source>Titles, overviews, and artwork from TMDB use the same language as the app. Change the app language under Appearance &amp; language.</source>
            <translation>Les titres, synopsis et images de TMDB utilisent la même langue que l'application. Modifiez la langue de l'app dans Apparence et langue.</translation>
        </message>
        <message>
            <source>Canonical catalogue</source>
            <translation>Catalogue canonique</translation>
        </message>
        <message>
            <source>Preferred languages</source>
            <translation>Langues préférées</translation>
        </message>
        <message>
            <source>Used to choose the best IPTV variant without assuming a country or language.</source>
            <translation>Utilisé pour choisir la meilleure variante IPTV sans supposer un pays ou une langue.</translation>
        </message>
        <message>
            <source>Catalog display</source>
            <translation>Affichage du catalogue</translation>
        </message>
        <message>
            <source>Manage hidden categories</source>
            <translation>Gérer les catégories masquées</translation>
        </message>
        <message>
            <source>Turn off categories you do not want to see in Movies, Series, and Live TV.</source>
            <translation>Désactivez les catégories que vous ne voulez pas voir dans Films, Séries et TV en direct.</translation>
        </message>
        <message>
            <source>Show raw IPTV entries</source>
            <translation>Afficher les entrées IPTV brutes</translation>
        </message>
        <message>
            <source>Disable canonical grouping and show every playlist entry separately.</source>
            <translation>Désactive le regroupement canonique et affiche chaque entrée de playlist séparément.</translation>
        </message>
        <message>
            <source>Incognito mode</source>
            <translation>Mode incognito</translation>
        </message>
        <message>
            <source>While on, nothing you watch is recorded: no history, no resume position, and no effect on recommendations. Turns off when you restart the app.</source>
            <translation>Quand il est actif, rien de ce que vous regardez n'est enregistré : pas d'historique, pas de reprise, aucune influence sur les recommandations. Se désactive au redémarrage de l'app.</translation>
        </message>
        <message>
            <source>History &amp; recommendations</source>
            <translation>Historique et recommandations</translation>
        </message>
        <message>
            <source>Clear continue watching</source>
            <translation>Effacer les reprises</translation>
        </message>
        <message>
            <source>Removes movie and series progress and resets recommendations. Live channels are not stored in this history.</source>
            <translation>Supprime la progression des films et séries et réinitialise les recommandations. Les chaînes en direct ne sont pas stockées dans cet historique.</translation>
        </message>
        <message>
            <source>Clear continue watching?</source>
            <translation>Effacer les reprises ?</translation>
        </message>
        <message>
            <source>All saved progress and derived preferences will be deleted across all your devices. You cannot undo this.</source>
            <translation>Toute la progression enregistrée et les préférences dérivées seront supprimées sur tous vos appareils. Cette action est irréversible.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Effacer</translation>
        </message>
    </context>
    <context>
        <name>ContinueWatchingRail</name>
        <message>
            <source>Continue watching</source>
            <translation>Reprendre la lecture</translation>
        </message>
    </context>
    <context>
        <name>DownloadProgressBadge</name>
        <message>
            <source>Downloading…</source>
            <translation>Téléchargement…</translation>
        </message>
    </context>
    <context>
        <name>EditProviderDialog</name>
        <message>
            <source>This address does not lead to an M3U playlist. Check the address.</source>
            <translation>Cette adresse ne mène pas à une playlist M3U. Vérifiez l'adresse.</translation>
        </message>
        <message>
            <source>The playlist address answered HTTP %1. Check the address.</source>
            <translation>L'adresse de la playlist a répondu HTTP %1. Vérifiez l'adresse.</translation>
        </message>
        <message>
            <source>Edit %1 playlist</source>
            <translation>Modifier la playlist de %1</translation>
        </message>
        <message>
            <source>Edit playlist</source>
            <translation>Modifier la playlist</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
        <message>
            <source>This playlist is saved only for this profile.</source>
            <translation>Cette playlist est enregistrée uniquement pour ce profil.</translation>
        </message>
        <message>
            <source>Server URL, username and password for the IPTV playlist.</source>
            <translation>URL du serveur, nom d'utilisateur et mot de passe de la playlist IPTV.</translation>
        </message>
        <message>
            <source>Connection type</source>
            <translation>Type de connexion</translation>
        </message>
        <message>
            <source>Xtream Codes</source>
            <translation>Codes Xtream</translation>
        </message>
        <message>
            <source>M3U link</source>
            <translation>Lien M3U</translation>
        </message>
        <message>
            <source>Server URL</source>
            <translation>URL du serveur</translation>
        </message>
        <message>
            <source>Username</source>
            <translation>Nom d'utilisateur</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>M3U playlist URL</source>
            <translation>URL de playlist M3U</translation>
        </message>
        <message>
            <source>You can close this window, the refresh keeps running in the background.</source>
            <translation>Vous pouvez fermer cette fenêtre, l'actualisation continue en arrière-plan.</translation>
        </message>
        <message>
            <source>By saving, you confirm you have lawful access to the service you are setting up. OrvanelTV provides no content and only plays what your provider serves.</source>
            <translation>En enregistrant, vous confirmez disposer d'un accès légal au service que vous configurez. OrvanelTV ne fournit aucun contenu et lit uniquement ce que votre fournisseur diffuse.</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Enregistrer</translation>
        </message>
        <message>
            <source>Invalid server URL</source>
            <translation>URL du serveur invalide</translation>
        </message>
        <message>
            <source>Invalid M3U playlist URL</source>
            <translation>URL de playlist M3U invalide</translation>
        </message>
        <message>
            <source>Choose an OrvanelTV account profile before saving a playlist</source>
            <translation>Choisissez un profil du compte OrvanelTV avant d'enregistrer une playlist</translation>
        </message>
        <message>
            <source>Sign in to your OrvanelTV account first</source>
            <translation>Connectez-vous d'abord à votre compte OrvanelTV</translation>
        </message>
        <message>
            <source>Required</source>
            <translation>Obligatoire</translation>
        </message>
        <message>
            <source>Preparing…</source>
            <translation>Préparation…</translation>
        </message>
        <message>
            <source>Saved, but active playlist refresh failed: %1</source>
            <translation>Enregistré, mais l'actualisation de la playlist active a échoué : %1</translation>
        </message>
        <message>
            <source>Playlist updated for %1</source>
            <translation>Playlist mise à jour pour %1</translation>
        </message>
        <message>
            <source>Configuring playlists…</source>
            <translation>Configuration des playlists…</translation>
        </message>
        <message>
            <source>Playlists updated</source>
            <translation>Playlists mises à jour</translation>
        </message>
    </context>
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
            <translation>Le lecteur vidéo n'a pas pu démarrer</translation>
        </message>
        <message>
            <source>This stream address cannot be played</source>
            <translation>Cette adresse de flux ne peut pas être lue</translation>
        </message>
        <message>
            <source>Playlist loading cancelled</source>
            <translation>Chargement de la playlist annulé</translation>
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
            <translation>Le lecteur vidéo n'a pas pu démarrer : </translation>
        </message>
        <message>
            <source>The stream could not be loaded: </source>
            <translation>Le flux n'a pas pu être chargé : </translation>
        </message>
        <message>
            <source>Error: </source>
            <extracomment>Lead of a failure message; the error's text follows. Keep the trailing space.</extracomment>
            <translation>Erreur : </translation>
        </message>
        <message>
            <source>Wrong e-mail or password.</source>
            <translation>E-mail ou mot de passe incorrect.</translation>
        </message>
        <message>
            <source>This e-mail address is not valid.</source>
            <translation>Cette adresse e-mail n'est pas valide.</translation>
        </message>
        <message>
            <source>The password is too short.</source>
            <translation>Le mot de passe est trop court.</translation>
        </message>
        <message>
            <source>An account already exists for this e-mail address.</source>
            <translation>Un compte existe déjà pour cette adresse e-mail.</translation>
        </message>
        <message>
            <source>This e-mail address is not verified yet.</source>
            <translation>Cette adresse e-mail n'est pas encore vérifiée.</translation>
        </message>
        <message>
            <source>The current password is wrong.</source>
            <translation>Le mot de passe actuel est incorrect.</translation>
        </message>
        <message>
            <source>Too many attempts. Try again in a moment.</source>
            <translation>Trop de tentatives. Réessayez dans un instant.</translation>
        </message>
    </context>
    <context>
        <name>ForgotPasswordSheet</name>
        <message>
            <source>Forgot password</source>
            <translation>Mot de passe oublié</translation>
        </message>
        <message>
            <source>Email</source>
            <translation>Email</translation>
        </message>
        <message>
            <source>Send reset link</source>
            <translation>Envoyer le lien de réinitialisation</translation>
        </message>
        <message>
            <source>If an account exists with this email, a link has been sent.</source>
            <translation>Si un compte existe avec cet email, un lien vous a été envoyé.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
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
            <translation>Pas encore disponible</translation>
        </message>
        <message>
            <source>Watch</source>
            <translation>Regarder</translation>
        </message>
        <message>
            <source>Details</source>
            <translation>Détails</translation>
        </message>
    </context>
    <context>
        <name>HeroCarousel</name>
        <message>
            <source>Don't miss</source>
            <translation>À ne pas manquer</translation>
        </message>
    </context>
    <context>
        <name>HiddenCategoriesScreen</name>
        <message>
            <source>Back</source>
            <translation>Retour</translation>
        </message>
        <message>
            <source>Hidden categories</source>
            <translation>Catégories masquées</translation>
        </message>
        <message>
            <source>Search categories…</source>
            <translation>Rechercher des catégories…</translation>
        </message>
    </context>
    <context>
        <name>HomeHero</name>
        <message>
            <source>Preparing</source>
            <translation>Préparation</translation>
        </message>
        <message>
            <source>Trending</source>
            <translation>Tendances</translation>
        </message>
    </context>
    <context>
        <name>HomeScreen</name>
        <message>
            <source>Playlist refresh failed</source>
            <translation>Échec de l'actualisation</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
    </context>
    <context>
        <name>HomeSearchSeeAllCard</name>
        <message>
            <source>See all</source>
            <translation>Tout voir</translation>
        </message>
    </context>
    <context>
        <name>HomeSearchView</name>
        <message>
            <source>Movies</source>
            <translation>Films</translation>
        </message>
        <message>
            <source>Series</source>
            <translation>Séries</translation>
        </message>
        <message>
            <source>Live TV</source>
            <translation>TV en direct</translation>
        </message>
    </context>
    <context>
        <name>InformationPanel</name>
        <message>
            <source>Support</source>
            <translation>Support</translation>
        </message>
        <message>
            <source>OrvanelTV Discord</source>
            <translation>Discord OrvanelTV</translation>
        </message>
        <message>
            <source>General chat, assistance, tickets and bug reports with the community.</source>
            <translation>Chat général, assistance, tickets et retours bugs avec la communauté.</translation>
        </message>
        <message>
            <source>Open Discord</source>
            <translation>Ouvrir Discord</translation>
        </message>
        <message>
            <source>Contact us</source>
            <translation>Nous contacter</translation>
        </message>
        <message>
            <source>A question, an account or billing issue? Reach us by email.</source>
            <translation>Une question, un souci de compte ou de facturation ? Écrivez-nous par email.</translation>
        </message>
        <message>
            <source>Send an email</source>
            <translation>Envoyer un email</translation>
        </message>
        <message>
            <source>Legal</source>
            <translation>Informations légales</translation>
        </message>
        <message>
            <source>Terms of use</source>
            <translation>Conditions d'utilisation</translation>
        </message>
        <message>
            <source>What you accept by using OrvanelTV.</source>
            <translation>Ce que vous acceptez en utilisant OrvanelTV.</translation>
        </message>
        <message>
            <source>Open</source>
            <translation>Ouvrir</translation>
        </message>
        <message>
            <source>Privacy policy</source>
            <translation>Politique de confidentialité</translation>
        </message>
        <message>
            <source>What data is collected, why, and your rights over it.</source>
            <translation>Les données collectées, pourquoi, et vos droits dessus.</translation>
        </message>
    </context>
    <context>
        <name>LiveChannelTray</name>
        <message>
            <source>Live TV</source>
            <translation>TV en direct</translation>
        </message>
        <message>
            <source>Categories unavailable</source>
            <translation>Categories unavailable</translation>
        </message>
        <message>
            <source>All</source>
            <translation>Tout</translation>
        </message>
        <message>
            <source>Favorites</source>
            <translation>Favoris</translation>
        </message>
        <message>
            <source>Channels could not load</source>
            <translation>Impossible de charger les chaînes</translation>
        </message>
        <message>
            <source>No channels found</source>
            <translation>Aucune chaîne trouvée</translation>
        </message>
        <message>
            <source>Error: </source>
            <translation>Erreur : </translation>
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
            <translation>Maintenant</translation>
        </message>
        <message>
            <source>No guide data</source>
            <translation>Aucune donnée de guide</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>À suivre</translation>
        </message>
    </context>
    <context>
        <name>LiveScreen</name>
        <message>
            <source>Live TV could not load</source>
            <translation>Impossible de charger le direct</translation>
        </message>
        <message>
            <source>Search could not finish</source>
            <translation>Search could not finish</translation>
        </message>
        <message>
            <source>No channels found</source>
            <translation>Aucune chaîne trouvée</translation>
        </message>
        <message>
            <source>Check the provider connection, then try opening Live TV again.</source>
            <translation>Vérifiez la connexion au fournisseur, puis rouvrez le Direct.</translation>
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
            <translation>Réessayer</translation>
        </message>
        <message>
            <source>Live TV</source>
            <translation>TV en direct</translation>
        </message>
        <message>
            <source>Categories unavailable</source>
            <translation>Categories unavailable</translation>
        </message>
        <message>
            <source>Favorites</source>
            <translation>Favoris</translation>
        </message>
        <message>
            <source>All</source>
            <translation>Tout</translation>
        </message>
    </context>
    <context>
        <name>LiveSyncButton</name>
        <message>
            <source>Return to live</source>
            <translation>Retour au direct</translation>
        </message>
        <message>
            <source>Live</source>
            <translation>Direct</translation>
        </message>
    </context>
    <context>
        <name>LiveTrayProgramBlocks</name>
        <message>
            <source>Now</source>
            <translation>Maintenant</translation>
        </message>
        <message>
            <source>No guide data</source>
            <translation>Aucune donnée de guide</translation>
        </message>
        <message>
            <source>Next</source>
            <translation>À suivre</translation>
        </message>
    </context>
    <context>
        <name>MediaCardMenu</name>
        <message>
            <source>Remove from favorites</source>
            <translation>Retirer des favoris</translation>
        </message>
        <message>
            <source>Add to favorites</source>
            <translation>Ajouter aux favoris</translation>
        </message>
        <message>
            <source>Send to TV</source>
            <translation>Envoyer sur la TV</translation>
        </message>
        <message>
            <source>Cast to TV</source>
            <translation>Caster vers la TV</translation>
        </message>
        <message>
            <source>Remove from Continue watching</source>
            <translation>Retirer de la reprise</translation>
        </message>
        <message>
            <source>No episodes available</source>
            <translation>Aucun épisode disponible</translation>
        </message>
    </context>
    <context>
        <name>MovieGrid</name>
        <message>
            <source>No movies found</source>
            <translation>Aucun film trouvé</translation>
        </message>
        <message>
            <source>Try another search, or choose a different category.</source>
            <translation>Essayez une autre recherche ou choisissez une autre catégorie.</translation>
        </message>
    </context>
    <context>
        <name>NextUpOverlay</name>
        <message>
            <source>Next episode</source>
            <translation>Épisode suivant</translation>
        </message>
        <message>
            <source>Playing in %1s</source>
            <translation>Lecture dans %1 s</translation>
        </message>
        <message>
            <source>Season %1 finished</source>
            <translation>Saison %1 terminée</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Play now</source>
            <translation>Lire maintenant</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
        <message>
            <source>Start season %1</source>
            <translation>Commencer la saison %1</translation>
        </message>
    </context>
    <context>
        <name>NoPlaylistMessage</name>
        <message>
            <source>No playlist yet</source>
            <translation>Aucune playlist pour l’instant</translation>
        </message>
        <message>
            <source>Add your IPTV provider's account or an M3U link to this profile to watch live TV, movies and series.</source>
            <translation>Ajoutez le compte de votre fournisseur IPTV ou un lien M3U à ce profil pour regarder la TV en direct, des films et des séries.</translation>
        </message>
        <message>
            <source>Add a playlist</source>
            <translation>Ajouter une playlist</translation>
        </message>
    </context>
    <context>
        <name>OrvanelAccountScreen</name>
        <message>
            <source>Sign in to recover your profiles, playlists, favorites, history and preferences.</source>
            <translation>Connectez-vous pour retrouver vos profils, playlists, favoris, historique et préférences.</translation>
        </message>
        <message>
            <source>Email</source>
            <translation>Email</translation>
        </message>
        <message>
            <source>Password</source>
            <translation>Mot de passe</translation>
        </message>
        <message>
            <source>Hide password</source>
            <translation>Masquer le mot de passe</translation>
        </message>
        <message>
            <source>Show password</source>
            <translation>Afficher le mot de passe</translation>
        </message>
        <message>
            <source>I have read and accept the terms of use and the privacy policy.</source>
            <translation>J'ai lu et j'accepte les conditions d'utilisation et la politique de confidentialité.</translation>
        </message>
        <message>
            <source>Create account</source>
            <translation>Créer le compte</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Se connecter</translation>
        </message>
        <message>
            <source>I already have an OrvanelTV account</source>
            <translation>J'ai déjà un compte OrvanelTV</translation>
        </message>
        <message>
            <source>Create an OrvanelTV account</source>
            <translation>Créer un compte OrvanelTV</translation>
        </message>
        <message>
            <source>Forgot password?</source>
            <translation>Mot de passe oublié ?</translation>
        </message>
        <message>
            <source>or</source>
            <translation>ou</translation>
        </message>
        <message>
            <source>Continue with Google</source>
            <translation>Continuer avec Google</translation>
        </message>
        <message>
            <source>Signing in with a third-party service also accepts the terms of use and the privacy policy.</source>
            <translation>Se connecter avec un service tiers vaut aussi acceptation des conditions d'utilisation et de la politique de confidentialité.</translation>
        </message>
        <message>
            <source>Terms of use</source>
            <translation>Conditions d'utilisation</translation>
        </message>
        <message>
            <source>Privacy policy</source>
            <translation>Politique de confidentialité</translation>
        </message>
        <message>
            <source>Enter a valid email</source>
            <translation>Saisissez une adresse email valide</translation>
        </message>
        <message>
            <source>Use at least 8 characters</source>
            <translation>Utilisez au moins 8 caractères</translation>
        </message>
    </context>
    <context>
        <name>PersonCatalogPanel</name>
        <message>
            <source>Filmography could not load</source>
            <translation>Impossible de charger la filmographie</translation>
        </message>
        <message>
            <source>Try opening this person again in a moment.</source>
            <translation>Essayez de rouvrir cette personne dans un instant.</translation>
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
            <translation>Le lecteur n'a pas donné plus de détails.</translation>
        </message>
        <message>
            <source>The provider says this stream was not found. It may be offline or expired.</source>
            <translation>Le fournisseur indique que ce flux est introuvable. Il est peut-être hors ligne ou expiré.</translation>
        </message>
        <message>
            <source>The provider refused access to this stream. The playlist credentials may have expired.</source>
            <translation>Le fournisseur a refusé l'accès à ce flux. Les identifiants de la playlist ont peut-être expiré.</translation>
        </message>
        <message>
            <source>The stream timed out before playback could begin.</source>
            <translation>Le flux a expiré avant que la lecture puisse commencer.</translation>
        </message>
        <message>
            <source>The player could not open this stream. It may be unavailable from the provider.</source>
            <translation>Le lecteur n'a pas pu ouvrir ce flux. Il est peut-être indisponible chez le fournisseur.</translation>
        </message>
    </context>
    <context>
        <name>PlaybackIssueOverlay</name>
        <message>
            <source>This live channel may be unavailable from the provider.</source>
            <translation>Cette chaîne est peut-être indisponible chez le fournisseur.</translation>
        </message>
        <message>
            <source>This title may be unavailable from the provider.</source>
            <translation>Ce titre est peut-être indisponible chez le fournisseur.</translation>
        </message>
        <message>
            <source>Also check your internet connection.</source>
            <translation>Vérifiez aussi votre connexion internet.</translation>
        </message>
        <message>
            <source>Playback could not start</source>
            <translation>La lecture n'a pas pu démarrer</translation>
        </message>
        <message>
            <source>Still trying to open the stream</source>
            <translation>Ouverture du flux en cours</translation>
        </message>
        <message>
            <source>Live channels can take a moment. If it stays here, this source is probably offline.</source>
            <translation>Les chaînes en direct peuvent mettre un moment. Si rien ne bouge, cette source est probablement hors ligne.</translation>
        </message>
        <message>
            <source>The stream is taking longer than expected. It may be slow or unavailable.</source>
            <translation>Le flux met plus de temps que prévu. Il est peut-être lent ou indisponible.</translation>
        </message>
    </context>
    <context>
        <name>PlaybackIssuePanel</name>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
    </context>
    <context>
        <name>PlaybackPanel</name>
        <message>
            <source>Live TV</source>
            <translation>TV en direct</translation>
        </message>
        <message>
            <source>Show TV guide under channels</source>
            <translation>Afficher le guide TV sous les chaînes</translation>
        </message>
        <message>
            <source>Load current and next program from your provider when available.</source>
            <translation>Charge le programme en cours et le suivant depuis votre fournisseur quand ils sont disponibles.</translation>
        </message>
        <message>
            <source>Live channel format</source>
            <translation>Format des chaînes en direct</translation>
        </message>
        <message>
            <source>Default live channel format</source>
            <translation>Format par défaut des chaînes en direct</translation>
        </message>
        <message>
            <source>Used when opening a channel unless the link already picks a format.</source>
            <translation>Utilisé lors de l'ouverture d'une chaîne, sauf si le lien choisit déjà un format.</translation>
        </message>
        <message>
            <source>Movies &amp; series</source>
            <translation>Films et séries</translation>
        </message>
        <message>
            <source>How much loads first</source>
            <translation>Quantité préchargée</translation>
        </message>
        <message>
            <source>More ahead = smoother on weak Wi‑Fi; less = quicker start. Live TV ignores this.</source>
            <translation>Plus d'avance = plus fluide sur un Wi-Fi faible ; moins = démarrage plus rapide. La TV en direct ignore ce réglage.</translation>
        </message>
        <message>
            <source>Skip forward &amp; back</source>
            <translation>Avance et recul rapides</translation>
        </message>
        <message>
            <source>Skip step</source>
            <translation>Pas d'avance et de recul</translation>
        </message>
        <message>
            <source>How far the fast-forward and rewind buttons jump.</source>
            <translation>Distance parcourue par les boutons d'avance et de recul rapides.</translation>
        </message>
        <message>
            <source>Subtitles</source>
            <translation>Sous-titres</translation>
        </message>
        <message>
            <source>Subtitle size</source>
            <translation>Taille des sous-titres</translation>
        </message>
        <message>
            <source>Text size for subtitles during playback.</source>
            <translation>Taille du texte des sous-titres pendant la lecture.</translation>
        </message>
        <message>
            <source>Default playback preferences</source>
            <translation>Préférences de lecture par défaut</translation>
        </message>
        <message>
            <source>Audio, subtitles &amp; quality</source>
            <translation>Audio, sous-titres et qualité</translation>
        </message>
        <message>
            <source>Preferred audio, subtitle and video quality for playback.</source>
            <translation>Audio, sous-titres et qualité vidéo préférés pour la lecture.</translation>
        </message>
    </context>
    <context>
        <name>PlayerHeaderTitle</name>
        <message>
            <source>S%1 E%2 · %3</source>
            <translation>S%1 É%2 · %3</translation>
        </message>
    </context>
    <context>
        <name>PlayerScreen</name>
        <message>
            <source>Casting to </source>
            <translation>Diffusion sur </translation>
        </message>
        <message>
            <source>Offline file missing, playing the online stream instead.</source>
            <translation>Fichier hors ligne introuvable, lecture du flux en ligne à la place.</translation>
        </message>
        <message>
            <source>Offline file missing and no playlist is connected for streaming.</source>
            <translation>Fichier hors ligne introuvable et aucune playlist n'est connectée pour le streaming.</translation>
        </message>
        <message>
            <source>Offline file missing and the playlist it was downloaded from is not open.</source>
            <translation>Fichier hors ligne introuvable et la playlist dont il provient n'est pas ouverte.</translation>
        </message>
    </context>
    <context>
        <name>PlayerSourceMenu</name>
        <message>
            <source>Quality / source</source>
            <translation>Qualité / source</translation>
        </message>
        <message>
            <source>Source</source>
            <translation>Source</translation>
        </message>
    </context>
    <context>
        <name>PlayerTracksMenu</name>
        <message>
            <source>Disabled</source>
            <translation>Désactivé</translation>
        </message>
    </context>
    <context>
        <name>PlayerVideoLayer</name>
        <message>
            <source>Playback could not start</source>
            <translation>La lecture n'a pas pu démarrer</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
    </context>
    <context>
        <name>PlaylistQrPairingDialog</name>
        <message>
            <source>Set up playlists from your phone</source>
            <translation>Configurez vos playlists depuis votre téléphone</translation>
        </message>
        <message>
            <source>Preparing…</source>
            <translation>Préparation…</translation>
        </message>
        <message>
            <source>This code has expired. Generate a new one.</source>
            <translation>Ce code a expiré. Générez-en un nouveau.</translation>
        </message>
        <message>
            <source>Can't connect. Check your network and try again.</source>
            <translation>Connexion impossible. Vérifiez votre réseau et réessayez.</translation>
        </message>
        <message>
            <source>Generate a new code</source>
            <translation>Générer un nouveau code</translation>
        </message>
        <message>
            <source>Done</source>
            <translation>Terminé</translation>
        </message>
        <message>
            <source>Waiting for your phone…</source>
            <translation>En attente de votre téléphone…</translation>
        </message>
        <message>
            <source>Expires in %1:%2</source>
            <translation>Expire dans %1:%2</translation>
        </message>
        <message>
            <source>Profile set up. Set up more on your phone, or tap Done.</source>
            <translation>Profil configuré. Configurez-en d'autres sur votre téléphone, ou touchez Terminé.</translation>
        </message>
        <message>
            <source>Scan with your phone and set up your profiles, then tap Done.</source>
            <translation>Scannez avec votre téléphone et configurez vos profils, puis touchez Terminé.</translation>
        </message>
    </context>
    <context>
        <name>OfflineDownloads</name>
        <message>
            <source>This title cannot be downloaded: “%1”, downloaded from another playlist, uses the same id. Remove that download first.</source>
            <translation>Ce titre ne peut pas être téléchargé : « %1 », téléchargé depuis une autre playlist, utilise le même identifiant. Supprimez d'abord ce téléchargement.</translation>
        </message>
    </context>
    <context>
        <name>PlaylistRefresh</name>
        <message>
            <source>Refreshing playlist</source>
            <translation>Actualisation de la playlist</translation>
        </message>
        <message>
            <source>Playlist updated</source>
            <translation>Playlist mise à jour</translation>
        </message>
        <message>
            <source>Playlist refresh failed</source>
            <translation>Échec de l'actualisation</translation>
        </message>
        <message>
            <source>Loading live TV...</source>
            <translation>Chargement du direct...</translation>
        </message>
        <message>
            <source>Loading movies...</source>
            <translation>Chargement des films...</translation>
        </message>
        <message>
            <source>Loading series...</source>
            <translation>Chargement des séries...</translation>
        </message>
        <message>
            <source>Building catalog...</source>
            <translation>Construction du catalogue...</translation>
        </message>
        <message>
            <source>Saving playlist...</source>
            <translation>Enregistrement de la playlist...</translation>
        </message>
        <message>
            <source>Preparing the home screen...</source>
            <translation>Préparation de l'accueil...</translation>
        </message>
        <message>
            <source>Loading live TV %1/%2...</source>
            <translation>Chargement du direct %1/%2...</translation>
        </message>
        <message>
            <source>Loading movies %1/%2...</source>
            <translation>Chargement des films %1/%2...</translation>
        </message>
        <message>
            <source>Loading series %1/%2...</source>
            <translation>Chargement des séries %1/%2...</translation>
        </message>
    </context>
    <context>
        <name>ProfileActivation</name>
        <message>
            <source>This profile is not linked to your OrvanelTV account yet.</source>
            <translation>Ce profil n'est pas encore lié à votre compte OrvanelTV.</translation>
        </message>
        <message>
            <source>Manage</source>
            <translation>Gérer</translation>
        </message>
        <message>
            <source>No playlist configured for this profile</source>
            <translation>Aucune playlist configurée pour ce profil</translation>
        </message>
        <message>
            <source>Could not open %1: %2</source>
            <translation>Impossible d'ouvrir %1 : %2</translation>
        </message>
        <message>
            <source>Your IPTV subscription expired on %1.</source>
            <translation>Votre abonnement IPTV a expiré le %1.</translation>
        </message>
        <message>
            <source>Heads up: your IPTV subscription expires today (%1).</source>
            <translation>Attention, votre abonnement IPTV expire aujourd'hui (%1).</translation>
        </message>
        <message numerus="yes">
            <source>Heads up: your IPTV subscription expires in %n day(s) (%1).</source>
            <translation>
                <numerusform>Attention, votre abonnement IPTV expire dans %n jour (%1).</numerusform>
                <numerusform>Attention, votre abonnement IPTV expire dans %n jours (%1).</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ProfileConfirmDialog</name>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
    </context>
    <context>
        <name>ProfileDeletionFlow</name>
        <message>
            <source>Delete this profile?</source>
            <translation>Supprimer ce profil ?</translation>
        </message>
        <message>
            <source>Favorites and watch history for this profile will be removed from this device.</source>
            <translation>Les favoris et l'historique de lecture de ce profil seront supprimés de cet appareil.</translation>
        </message>
        <message>
            <source>Delete</source>
            <translation>Supprimer</translation>
        </message>
        <message>
            <source>Could not delete this profile from your OrvanelTV account: </source>
            <translation>Impossible de supprimer ce profil du compte OrvanelTV : </translation>
        </message>
        <message>
            <source>Reset profile?</source>
            <translation>Réinitialiser le profil ?</translation>
        </message>
        <message>
            <source>Watch history, favorites and preferences for </source>
            <translation>L'historique de lecture, les favoris et les préférences de </translation>
        </message>
        <message>
            <source> will be reset. This cannot be undone.</source>
            <translation> seront réinitialisés. Cette action est irréversible.</translation>
        </message>
        <message>
            <source>Clear</source>
            <translation>Vider</translation>
        </message>
        <message>
            <source>History, favorites and preferences reset</source>
            <translation>Historique, favoris et préférences réinitialisés</translation>
        </message>
    </context>
    <context>
        <name>ProfileEditorDialog</name>
        <message>
            <source>Edit profile</source>
            <translation>Modifier le profil</translation>
        </message>
        <message>
            <source>New profile</source>
            <translation>Nouveau profil</translation>
        </message>
        <message>
            <source>Name</source>
            <translation>Nom</translation>
        </message>
        <message>
            <source>Avatar</source>
            <translation>Avatar</translation>
        </message>
        <message>
            <source>Color</source>
            <translation>Couleur</translation>
        </message>
        <message>
            <source>Profile playlist</source>
            <translation>Playlist du profil</translation>
        </message>
        <message>
            <source>Favorites, watch history, recommendations and progress stay separate.</source>
            <translation>Les favoris, l'historique, les recommandations et la progression restent séparés.</translation>
        </message>
        <message>
            <source>Use %1's playlist</source>
            <translation>Utiliser la playlist de %1</translation>
        </message>
        <message>
            <source>Same playlist, separate tastes and progress.</source>
            <translation>Même playlist, goûts et progression séparés.</translation>
        </message>
        <message>
            <source>Set up a new playlist</source>
            <translation>Configurer une nouvelle playlist</translation>
        </message>
        <message>
            <source>Add a different playlist for this profile.</source>
            <translation>Ajouter une playlist différente pour ce profil.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Save</source>
            <translation>Enregistrer</translation>
        </message>
    </context>
    <context>
        <name>ProfileEditorFlow</name>
        <message>
            <source>No playlist yet</source>
            <translation>Aucune playlist</translation>
        </message>
        <message>
            <source>Playlist copied from </source>
            <translation>Playlist copiée depuis </translation>
        </message>
        <message>
            <source>Could not copy this profile playlist: </source>
            <translation>Impossible de copier la playlist de ce profil : </translation>
        </message>
        <message>
            <source>Could not load this profile playlist: </source>
            <translation>Impossible de charger la playlist de ce profil : </translation>
        </message>
        <message>
            <source>You've reached the 5-profile limit.</source>
            <translation>Vous avez atteint la limite de 5 profils.</translation>
        </message>
        <message>
            <source>Could not save this profile to your OrvanelTV account: </source>
            <translation>Impossible d'enregistrer ce profil dans votre compte OrvanelTV : </translation>
        </message>
    </context>
    <context>
        <name>ProfileManagementCard</name>
        <message>
            <source>Watching</source>
            <translation>En cours</translation>
        </message>
        <message>
            <source>Playlist configured</source>
            <translation>Playlist configurée</translation>
        </message>
        <message>
            <source>No playlist yet</source>
            <translation>Aucune playlist</translation>
        </message>
        <message>
            <source>Playlist</source>
            <translation>Playlist</translation>
        </message>
        <message>
            <source>Edit profile</source>
            <translation>Modifier le profil</translation>
        </message>
        <message>
            <source>Reset profile</source>
            <translation>Réinitialiser le profil</translation>
        </message>
        <message>
            <source>Delete profile</source>
            <translation>Supprimer le profil</translation>
        </message>
    </context>
    <context>
        <name>ProfileSelectScreen</name>
        <message>
            <source>Who is watching?</source>
            <translation>Qui regarde ?</translation>
        </message>
        <message>
            <source>Add profile</source>
            <translation>Ajouter un profil</translation>
        </message>
        <message>
            <source>OrvanelTV account</source>
            <translation>Compte OrvanelTV</translation>
        </message>
        <message>
            <source>Sign out</source>
            <translation>Se déconnecter</translation>
        </message>
    </context>
    <context>
        <name>ProfileSwitcherDrawer</name>
        <message>
            <source>PROFILES</source>
            <translation>PROFILS</translation>
        </message>
        <message>
            <source>Watching</source>
            <translation>En cours</translation>
        </message>
        <message>
            <source>Manage profiles</source>
            <translation>Gérer les profils</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ProfilesManagementModel</name>
        <message numerus="yes">
            <source>Profiles</source>
            <comment>counter label after the number</comment>
            <translation>
                <numerusform>Profil</numerusform>
                <numerusform>Profils</numerusform>
            </translation>
        </message>
        <message numerus="yes">
            <source>Playlist configured</source>
            <comment>counter label after the number</comment>
            <translation>
                <numerusform>Playlist configurée</numerusform>
                <numerusform>Playlists configurées</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>ProfilesManagementPanel</name>
        <message>
            <source>Each profile has its own playlist, favorites, watch history, and continue watching.</source>
            <translation>Chaque profil possède sa playlist, ses favoris, son historique et sa reprise de lecture.</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Retour</translation>
        </message>
        <message>
            <source>Profiles</source>
            <translation>Profils</translation>
        </message>
        <message>
            <source>New profile</source>
            <translation>Nouveau profil</translation>
        </message>
        <message>
            <source>Add profile</source>
            <translation>Ajouter un profil</translation>
        </message>
    </context>
    <context>
        <name>ProfilesPrimaryButton</name>
        <message>
            <source>Add profile</source>
            <translation>Ajouter un profil</translation>
        </message>
    </context>
    <context>
        <name>ProviderCard</name>
        <message>
            <source>Current playlist</source>
            <translation>Playlist actuelle</translation>
        </message>
        <message>
            <source>User</source>
            <translation>Utilisateur</translation>
        </message>
        <message>
            <source>Type</source>
            <translation>Type</translation>
        </message>
        <message>
            <source>Expiration</source>
            <translation>Expiration</translation>
        </message>
        <message>
            <source>Edit playlist</source>
            <translation>Modifier la playlist</translation>
        </message>
        <message>
            <source>Copy M3U playlist URL</source>
            <translation>Copier l'URL de playlist M3U</translation>
        </message>
        <message>
            <source>Uses the default live format set under Playback &amp; Live TV.</source>
            <translation>Utilise le format de direct par défaut défini dans Lecture et TV en direct.</translation>
        </message>
        <message>
            <source>Copy Player API URL</source>
            <translation>Copier l'URL de l'API Player</translation>
        </message>
        <message>
            <source>For troubleshooting or external tools.</source>
            <translation>Pour le dépannage ou les outils externes.</translation>
        </message>
        <message>
            <source>Remove playlist</source>
            <translation>Supprimer la playlist</translation>
        </message>
        <message>
            <source>Remove this playlist from the current profile without signing out of OrvanelTV.</source>
            <translation>Retire cette playlist du profil actuel sans déconnecter le compte OrvanelTV.</translation>
        </message>
        <message>
            <source>Not provided</source>
            <translation>Non communiquée</translation>
        </message>
    </context>
    <context>
        <name>RoutePlaceholder</name>
        <message>
            <source>This screen is on its way.</source>
            <translation>Cet écran arrive bientôt.</translation>
        </message>
        <message>
            <source>Back</source>
            <translation>Retour</translation>
        </message>
    </context>
    <context>
        <name>SeekFeedbackIndicator</name>
        <message numerus="yes">
            <source>%n second(s)</source>
            <translation>
                <numerusform>%n seconde</numerusform>
                <numerusform>%n secondes</numerusform>
            </translation>
        </message>
    </context>
    <context>
        <name>SendToTv</name>
        <message>
            <source>Send to TV</source>
            <translation>Envoyer sur la TV</translation>
        </message>
        <message>
            <source>Send to TV?</source>
            <translation>Envoyer sur la TV ?</translation>
        </message>
        <message>
            <source>“%1” is connected on the same profile. The video you're watching will start playing on it (resuming a few seconds before your current position).</source>
            <translation>« %1 » est connectée sur le même profil. La vidéo en cours de lecture va s'y lancer (reprise quelques secondes avant ta position actuelle).</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Send</source>
            <translation>Envoyer</translation>
        </message>
        <message>
            <source>Sent to %1</source>
            <translation>Envoyé sur %1</translation>
        </message>
        <message>
            <source>TV unavailable</source>
            <translation>TV indisponible</translation>
        </message>
        <message>
            <source>Got it</source>
            <translation>Compris</translation>
        </message>
        <message>
            <source>No TV connected</source>
            <translation>Aucune TV connectée</translation>
        </message>
        <message>
            <source>Profile not synced</source>
            <translation>Profil non synchronisé</translation>
        </message>
        <message>
            <source>Lookup failed</source>
            <translation>Recherche impossible</translation>
        </message>
        <message>
            <source>Install OrvanelTV on your TV and sign in with the same account, then pick this profile. Your TV will show up here and you'll be able to send playback to it in one tap.</source>
            <translation>Installez OrvanelTV sur votre téléviseur et connectez-vous avec le même compte, puis sélectionnez ce profil. Votre TV apparaîtra ici et vous pourrez y envoyer la lecture en un tap.</translation>
        </message>
        <message>
            <source>This profile is not linked to your OrvanelTV account yet, so your devices cannot see each other. Go back to the profile picker and select it again, or sign in again.</source>
            <translation>Ce profil n'est pas encore rattaché à votre compte OrvanelTV, donc vos appareils ne peuvent pas se voir. Revenez au sélecteur de profils et resélectionnez-le, ou reconnectez-vous.</translation>
        </message>
        <message>
            <source>OrvanelTV could not be reached to list your TVs. Check your connection, then try again. Your TVs may well be on: it is the lookup that failed, not them.</source>
            <translation>Impossible de joindre OrvanelTV pour lister vos téléviseurs. Vérifiez votre connexion, puis réessayez. Vos TV peuvent très bien être allumées : c'est la recherche qui a échoué, pas elles.</translation>
        </message>
    </context>
    <context>
        <name>SeriesDetailActionCluster</name>
        <message>
            <source>Copy the stream link</source>
            <translation>Copier le lien du flux</translation>
        </message>
        <message>
            <source>Open in an external player</source>
            <translation>Ouvrir dans un lecteur externe</translation>
        </message>
        <message>
            <source>Remove from favorites</source>
            <translation>Retirer des favoris</translation>
        </message>
        <message>
            <source>Add to favorites</source>
            <translation>Ajouter aux favoris</translation>
        </message>
        <message>
            <source>Remove download from this device</source>
            <translation>Supprimer le téléchargement de cet appareil</translation>
        </message>
        <message>
            <source>Watch from the beginning (clears progress)</source>
            <translation>Revoir depuis le début (efface la progression)</translation>
        </message>
        <message>
            <source>Watch trailer on YouTube</source>
            <translation>Voir la bande-annonce sur YouTube</translation>
        </message>
    </context>
    <context>
        <name>SeriesDetailExtras</name>
        <message>
            <source>Other sources</source>
            <translation>Autres sources</translation>
        </message>
        <message>
            <source>Recommended for you</source>
            <translation>Recommandé pour vous</translation>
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
            <translation>Chargement…</translation>
        </message>
        <message>
            <source>Series details could not load</source>
            <translation>Impossible de charger les détails de la série</translation>
        </message>
    </context>
    <context>
        <name>SeriesEpisodeCard</name>
        <message>
            <source>Remove download from this device</source>
            <translation>Supprimer le téléchargement de cet appareil</translation>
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
            <translation>Aucune série trouvée</translation>
        </message>
    </context>
    <context>
        <name>SeriesNoEpisodes</name>
        <message>
            <source>No episodes available</source>
            <translation>Aucun épisode disponible</translation>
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
            <translation>Découverte</translation>
        </message>
        <message>
            <source>Favorites</source>
            <translation>Favoris</translation>
        </message>
        <message>
            <source>Downloads</source>
            <translation>Téléchargements</translation>
        </message>
        <message>
            <source>Series could not load</source>
            <translation>Impossible de charger les séries</translation>
        </message>
        <message>
            <source>Check the provider connection, then try opening Series again.</source>
            <translation>Vérifiez la connexion au fournisseur, puis rouvrez Séries.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
        <message>
            <source>Series</source>
            <translation>Séries</translation>
        </message>
    </context>
    <context>
        <name>SessionPreparing</name>
        <message>
            <source>Getting things ready</source>
            <translation>Préparation en cours</translation>
        </message>
        <message>
            <source>We couldn’t finish loading everything.</source>
            <translation>Nous n'avons pas pu finir de tout charger.</translation>
        </message>
        <message>
            <source>Continue anyway</source>
            <translation>Continuer quand même</translation>
        </message>
        <message>
            <source>Step %1 of %2</source>
            <translation>Étape %1 sur %2</translation>
        </message>
        <message>
            <source>Loading catalogues &amp; TMDB trends…</source>
            <translation>Chargement des catalogues et tendances TMDB…</translation>
        </message>
        <message>
            <source>Preparing home lists &amp; live channels…</source>
            <translation>Préparation de l'accueil et des chaînes en direct…</translation>
        </message>
        <message>
            <source>Personal recommendations from your history…</source>
            <translation>Recommandations personnalisées depuis votre historique…</translation>
        </message>
        <message>
            <source>Caching banner artwork…</source>
            <translation>Mise en cache des images de bannière…</translation>
        </message>
        <message>
            <source>Opening…</source>
            <translation>Ouverture…</translation>
        </message>
    </context>
    <context>
        <name>SettingsScreen</name>
        <message>
            <source>Back</source>
            <translation>Retour</translation>
        </message>
        <message>
            <source>Appearance &amp; language</source>
            <translation>Apparence et langue</translation>
        </message>
        <message>
            <source>Playback</source>
            <translation>Lecture</translation>
        </message>
        <message>
            <source>Content &amp; catalog</source>
            <translation>Contenu et catalogue</translation>
        </message>
        <message>
            <source>OrvanelTV account</source>
            <translation>Compte OrvanelTV</translation>
        </message>
        <message>
            <source>Profiles &amp; playlists</source>
            <translation>Profils et playlists</translation>
        </message>
        <message>
            <source>Information</source>
            <translation>Informations</translation>
        </message>
        <message>
            <source>Downloads</source>
            <translation>Téléchargements</translation>
        </message>
        <message>
            <source>App language and visual effects.</source>
            <translation>Langue de l'application et effets visuels.</translation>
        </message>
        <message>
            <source>Live TV guide, video quality, audio and subtitles.</source>
            <translation>Guide TV, qualité vidéo, audio et sous-titres.</translation>
        </message>
        <message>
            <source>Languages, hidden categories, continue watching, and catalog display.</source>
            <translation>Langues, catégories masquées, reprises et affichage du catalogue.</translation>
        </message>
        <message>
            <source>Sign-in, sync and account security.</source>
            <translation>Connexion, synchronisation et sécurité du compte.</translation>
        </message>
        <message>
            <source>One playlist per profile, with separate favorites and history.</source>
            <translation>Une playlist par profil, avec favoris et historique séparés.</translation>
        </message>
        <message>
            <source>Linux app, community, support and legal documents.</source>
            <translation>Application Linux, communauté, support et documents légaux.</translation>
        </message>
        <message>
            <source>Offline download folder.</source>
            <translation>Dossier de téléchargement hors ligne.</translation>
        </message>
        <message>
            <source>Settings</source>
            <translation>Paramètres</translation>
        </message>
    </context>
    <context>
        <name>ShellStatusPills</name>
        <message>
            <source>Cancel refresh</source>
            <translation>Annuler l'actualisation</translation>
        </message>
        <message>
            <source>Refreshing playlist</source>
            <translation>Actualisation de la playlist</translation>
        </message>
        <message>
            <source>Playlist updated</source>
            <translation>Playlist mise à jour</translation>
        </message>
        <message>
            <source>Playlist refresh failed</source>
            <translation>Échec de l'actualisation</translation>
        </message>
        <message>
            <source>Playlist unreachable</source>
            <translation>Playlist injoignable</translation>
        </message>
        <message>
            <source>Playlist reachable again</source>
            <translation>Playlist joignable à nouveau</translation>
        </message>
        <message>
            <source>Check your internet connection. If it works, the problem is your provider's, not the app's.</source>
            <translation>Vérifiez votre connexion internet. Si elle fonctionne, le problème vient de votre fournisseur, pas de l'application.</translation>
        </message>
        <message>
            <source>Update available</source>
            <translation>Mise à jour disponible</translation>
        </message>
        <message>
            <source>Version %1 is out on %2.</source>
            <translation>La version %1 est publiée sur %2.</translation>
        </message>
        <message>
            <source>The playlist link was not found (HTTP 404). Check its address in the profile's playlist.</source>
            <translation>Le lien de la playlist est introuvable (HTTP 404). Vérifiez son adresse dans la playlist du profil.</translation>
        </message>
        <message>
            <source>The provider answered with an error (HTTP %1). The problem is your provider's, not the app's.</source>
            <translation>Le fournisseur a répondu par une erreur (HTTP %1). Le problème vient de votre fournisseur, pas de l'application.</translation>
        </message>
    </context>
    <context>
        <name>StoragePanel</name>
        <message>
            <source>Offline downloads</source>
            <translation>Téléchargements hors ligne</translation>
        </message>
        <message>
            <source>Choose where downloaded movies and episodes are stored. The default is inside the app data folder. Avoid cloud-synced or network folders for more reliable downloads.</source>
            <translation>Choisissez où les films et épisodes téléchargés sont stockés. Par défaut, ils sont placés dans le dossier de données de l'application. Évitez les dossiers synchronisés avec le cloud ou en réseau pour des téléchargements plus fiables.</translation>
        </message>
        <message>
            <source>Choose folder…</source>
            <translation>Choisir un dossier…</translation>
        </message>
        <message>
            <source>Use default folder</source>
            <translation>Utiliser le dossier par défaut</translation>
        </message>
    </context>
    <context>
        <name>SubscriptionPanel</name>
        <message>
            <source>Profiles</source>
            <translation>Profils</translation>
        </message>
        <message>
            <source>Active profile playlist</source>
            <translation>Playlist du profil actif</translation>
        </message>
        <message>
            <source>No playlist yet</source>
            <translation>Aucune playlist</translation>
        </message>
        <message>
            <source>Add a playlist to this profile to enable live TV, movies and series.</source>
            <translation>Ajoutez une playlist à ce profil pour activer le direct, les films et les séries.</translation>
        </message>
        <message>
            <source>Add playlist</source>
            <translation>Ajouter une playlist</translation>
        </message>
        <message>
            <source>Refresh</source>
            <translation>Actualisation</translation>
        </message>
        <message>
            <source>Refresh playlist</source>
            <translation>Actualiser la playlist</translation>
        </message>
        <message>
            <source>Reload movies, series, and channels from the active profile playlist.</source>
            <translation>Recharge les films, séries et chaînes depuis la playlist du profil actif.</translation>
        </message>
        <message>
            <source>Refresh now</source>
            <translation>Actualiser maintenant</translation>
        </message>
        <message>
            <source>Cancel refresh</source>
            <translation>Annuler l'actualisation</translation>
        </message>
        <message>
            <source>Automatic playlist refresh</source>
            <translation>Actualisation automatique de la playlist</translation>
        </message>
        <message>
            <source>Cached content opens immediately; updates run in the background for this profile.</source>
            <translation>Le cache s'affiche immédiatement ; les mises à jour se lancent en arrière-plan pour ce profil.</translation>
        </message>
        <message>
            <source>Remove this playlist?</source>
            <translation>Supprimer cette playlist ?</translation>
        </message>
        <message>
            <source>This removes the playlist from the current profile. Your OrvanelTV account stays connected.</source>
            <translation>Cette action retire la playlist du profil actuel. Le compte OrvanelTV reste connecté.</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>Annuler</translation>
        </message>
        <message>
            <source>Remove playlist</source>
            <translation>Supprimer la playlist</translation>
        </message>
        <message>
            <source>Manual only</source>
            <translation>Manuel uniquement</translation>
        </message>
        <message>
            <source>Every opening</source>
            <translation>À chaque ouverture</translation>
        </message>
        <message>
            <source>Once per day</source>
            <translation>Une fois par jour</translation>
        </message>
        <message>
            <source> (recommended)</source>
            <translation> (recommandé)</translation>
        </message>
        <message>
            <source>Once per week</source>
            <translation>Une fois par semaine</translation>
        </message>
        <message>
            <source>Once per month</source>
            <translation>Une fois par mois</translation>
        </message>
        <message>
            <source>Last refresh: never</source>
            <translation>Dernière actualisation : jamais</translation>
        </message>
        <message>
            <source>Last refresh: </source>
            <translation>Dernière actualisation : </translation>
        </message>
    </context>
    <context>
        <name>TopNavShell</name>
        <message>
            <source>Manage profiles</source>
            <translation>Gérer les profils</translation>
        </message>
    </context>
    <context>
        <name>TracksMenuButton</name>
        <message>
            <source>No other audio track</source>
            <translation>Aucune autre piste audio</translation>
        </message>
        <message>
            <source>No subtitles</source>
            <translation>Aucun sous-titre</translation>
        </message>
    </context>
    <context>
        <name>TrendingSeriesRail</name>
        <message>
            <source>Trending series</source>
            <translation>Séries tendance</translation>
        </message>
    </context>
    <context>
        <name>VodBottomBar</name>
        <message>
            <source>Previous episode</source>
            <translation>Épisode précédent</translation>
        </message>
        <message>
            <source>Next episode</source>
            <translation>Épisode suivant</translation>
        </message>
        <message>
            <source>Episodes</source>
            <translation>Épisodes</translation>
        </message>
    </context>
    <context>
        <name>VodDetailActionCluster</name>
        <message>
            <source>Play</source>
            <translation>Lire</translation>
        </message>
        <message>
            <source>Remove download from this device</source>
            <translation>Supprimer le téléchargement de cet appareil</translation>
        </message>
        <message>
            <source>Watch the trailer</source>
            <translation>Regarder la bande-annonce</translation>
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
            <translation>Recommandé pour vous</translation>
        </message>
        <message>
            <source>Other sources</source>
            <translation>Autres sources</translation>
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
            <translation>Connexion perdue</translation>
        </message>
        <message>
            <source>Playback is paused where you left it. It resumes on its own as soon as the connection is back.</source>
            <translation>La lecture est en pause là où vous en étiez. Elle reprend toute seule dès que la connexion revient.</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
    </context>
    <context>
        <name>VodScreen</name>
        <message>
            <source>Discovery</source>
            <translation>Découverte</translation>
        </message>
        <message>
            <source>Favorites</source>
            <translation>Favoris</translation>
        </message>
        <message>
            <source>Downloads</source>
            <translation>Téléchargements</translation>
        </message>
        <message>
            <source>Movies could not load</source>
            <translation>Impossible de charger les films</translation>
        </message>
        <message>
            <source>Check the provider connection, then try opening Movies again.</source>
            <translation>Vérifiez la connexion au fournisseur, puis rouvrez Films.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
        <message>
            <source>Movies</source>
            <translation>Films</translation>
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
            <translation>Connexion impossible. Vérifiez votre connexion et réessayez.</translation>
        </message>
        <message>
            <source>Accept the terms of use to create an account.</source>
            <translation>Acceptez les conditions d'utilisation pour créer un compte.</translation>
        </message>
        <message>
            <source>Google sign-in is not available.</source>
            <translation>La connexion avec Google n'est pas disponible.</translation>
        </message>
        <message>
            <source>This document could not be opened.</source>
            <translation>Ce document n'a pas pu s'ouvrir.</translation>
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
    <context>
        <name>orvanel::BackendAccountSectionModel</name>
        <message>
            <source>Sign in to recover your profiles, playlists, favorites, history and preferences on this device.</source>
            <translation>Connectez-vous pour retrouver vos profils, playlists, favoris, historique et préférences sur cet appareil.</translation>
        </message>
        <message>
            <source>Your profiles and playlists are linked to your OrvanelTV account.</source>
            <translation>Vos profils et playlists sont liés à votre compte OrvanelTV.</translation>
        </message>
        <message>
            <source>Sync is active for %1. Profiles, playlists and history can follow you across devices.</source>
            <translation>La synchronisation est active pour %1. Profils, playlists et historique peuvent vous suivre sur vos appareils.</translation>
        </message>
        <message>
            <source>Version %1 (build %2)</source>
            <translation>Version %1 (build %2)</translation>
        </message>
        <message>
            <source>OrvanelTV account synced</source>
            <translation>Compte OrvanelTV synchronisé</translation>
        </message>
        <message>
            <source>OrvanelTV account sync failed: </source>
            <translation>Échec de la synchronisation du compte OrvanelTV : </translation>
        </message>
        <message>
            <source>Signed out of OrvanelTV account</source>
            <translation>Compte OrvanelTV déconnecté</translation>
        </message>
        <message>
            <source>Account deleted</source>
            <translation>Compte supprimé</translation>
        </message>
        <message>
            <source>OrvanelTV account connected</source>
            <translation>Compte OrvanelTV connecté</translation>
        </message>
        <message>
            <source>Password changed</source>
            <translation>Mot de passe modifié</translation>
        </message>
    </context>
    <context>
        <name>orvanel::BackendAuthDialogModel</name>
        <message>
            <source>Enter a valid email</source>
            <translation>Saisissez une adresse email valide</translation>
        </message>
        <message>
            <source>Use at least 8 characters</source>
            <translation>Utilisez au moins 8 caractères</translation>
        </message>
        <message>
            <source>Create your OrvanelTV account</source>
            <translation>Créer votre compte OrvanelTV</translation>
        </message>
        <message>
            <source>Connect OrvanelTV account</source>
            <translation>Connecter le compte OrvanelTV</translation>
        </message>
        <message>
            <source>Create account</source>
            <translation>Créer le compte</translation>
        </message>
        <message>
            <source>Connect</source>
            <translation>Se connecter</translation>
        </message>
        <message>
            <source>I already have a OrvanelTV account</source>
            <translation>J'ai déjà un compte OrvanelTV</translation>
        </message>
        <message>
            <source>Create a OrvanelTV account</source>
            <translation>Créer un compte OrvanelTV</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ChangePasswordDialogModel</name>
        <message>
            <source>Required</source>
            <translation>Obligatoire</translation>
        </message>
        <message>
            <source>Passwords do not match</source>
            <translation>Les mots de passe ne correspondent pas</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ContentPanelModel</name>
        <message>
            <source>Current: </source>
            <translation>Actuellement : </translation>
        </message>
        <message>
            <source>Continue watching cleared</source>
            <translation>Reprises effacées</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ContinueWatchingSection</name>
        <message>
            <source>Not in this playlist</source>
            <translation>Absent de cette playlist</translation>
        </message>
        <message>
            <source>Removed from Continue watching</source>
            <translation>Retiré de la reprise</translation>
        </message>
        <message>
            <source>“%1” is not in this playlist.</source>
            <translation>« %1 » n'est pas dans cette playlist.</translation>
        </message>
        <message>
            <source>Remove</source>
            <translation>Retirer</translation>
        </message>
        <message>
            <source>Playlist not loaded</source>
            <translation>Playlist non chargée</translation>
        </message>
        <message>
            <source>“%1” cannot play: the playlist did not load.</source>
            <translation>« %1 » ne peut pas être lu : la playlist n'a pas été chargée.</translation>
        </message>
        <message>
            <source>Retry</source>
            <translation>Réessayer</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ForgotPasswordModel</name>
        <message>
            <source>Too many attempts, please try again in a minute.</source>
            <translation>Trop de tentatives, réessayez dans une minute.</translation>
        </message>
        <message>
            <source>Network error, please try again.</source>
            <translation>Erreur réseau, veuillez réessayer.</translation>
        </message>
    </context>
    <context>
        <name>orvanel::HiddenCategoriesModel</name>
        <message>
            <source>No categories match your search.</source>
            <translation>Aucune catégorie ne correspond à votre recherche.</translation>
        </message>
        <message>
            <source>Movie categories could not load</source>
            <translation>Impossible de charger les catégories de films</translation>
        </message>
        <message>
            <source>Series categories could not load</source>
            <translation>Impossible de charger les catégories de séries</translation>
        </message>
        <message>
            <source>Live categories could not load</source>
            <translation>Impossible de charger les catégories du direct</translation>
        </message>
        <message>
            <source>No movies found</source>
            <translation>Aucun film trouvé</translation>
        </message>
        <message>
            <source>No series found</source>
            <translation>Aucune série trouvée</translation>
        </message>
        <message>
            <source>No channels found</source>
            <translation>Aucune chaîne trouvée</translation>
        </message>
        <message>
            <source>Try another category name.</source>
            <translation>Essayez un autre nom de catégorie.</translation>
        </message>
        <message>
            <source>Try reopening hidden categories in a moment.</source>
            <translation>Réouvrez les catégories masquées dans un instant.</translation>
        </message>
        <message>
            <source>Movie categories are not available yet.</source>
            <translation>Les catégories de films ne sont pas encore disponibles.</translation>
        </message>
        <message>
            <source>Series categories are not available yet.</source>
            <translation>Les catégories de séries ne sont pas encore disponibles.</translation>
        </message>
        <message>
            <source>Live TV categories are not available yet.</source>
            <translation>Les catégories TV en direct ne sont pas encore disponibles.</translation>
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
            <source>Live TV</source>
            <translation>TV en direct</translation>
        </message>
    </context>
    <context>
        <name>orvanel::HomeHeroBanner</name>
        <message>
            <source>The playlist is still being prepared, please wait a moment before browsing the catalog.</source>
            <translation>La playlist est encore en préparation, patientez quelques instants avant de parcourir le catalogue.</translation>
        </message>
    </context>
    <context>
        <name>orvanel::HomeTitleRowsSection</name>
        <message>
            <source>Because you watched %1</source>
            <translation>Parce que vous avez regardé %1</translation>
        </message>
        <message>
            <source>Because you like %1 series</source>
            <translation>Parce que vous aimez les séries de genre %1</translation>
        </message>
        <message>
            <source>Because you like %1 movies</source>
            <translation>Parce que vous aimez les films de genre %1</translation>
        </message>
    </context>
    <context>
        <name>orvanel::InformationPanelModel</name>
        <message>
            <source>Unable to open Discord.</source>
            <translation>Impossible d'ouvrir Discord.</translation>
        </message>
        <message>
            <source>Unable to open your mail app.</source>
            <translation>Impossible d'ouvrir votre messagerie.</translation>
        </message>
        <message>
            <source>This document could not be opened.</source>
            <translation>Ce document n'a pas pu s'ouvrir.</translation>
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
            <translation>Petit</translation>
        </message>
        <message>
            <source>Medium</source>
            <translation>Moyen</translation>
        </message>
        <message>
            <source>Large</source>
            <translation>Grand</translation>
        </message>
        <message>
            <source>Automatic</source>
            <translation>Automatique</translation>
        </message>
        <message>
            <source>Original language</source>
            <translation>Langue originale</translation>
        </message>
        <message>
            <source>Profile language</source>
            <translation>Langue du profil</translation>
        </message>
        <message>
            <source>Dubbed if available</source>
            <translation>Doublage si disponible</translation>
        </message>
        <message>
            <source>None</source>
            <translation>Aucun</translation>
        </message>
        <message>
            <source>English</source>
            <translation>Anglais</translation>
        </message>
        <message>
            <source>Best quality</source>
            <translation>Meilleure qualité</translation>
        </message>
        <message>
            <source>HD max</source>
            <translation>HD maximum</translation>
        </message>
        <message>
            <source>Data saver</source>
            <translation>Économie de données</translation>
        </message>
    </context>
    <context>
        <name>orvanel::ProfileSelectModel</name>
        <message>
            <source>Signed out of OrvanelTV account</source>
            <translation>Compte OrvanelTV déconnecté</translation>
        </message>
        <message>
            <source>Error: </source>
            <translation>Erreur : </translation>
        </message>
    </context>
    <context>
        <name>orvanel::SeriesDetailOverlayModel</name>
        <message>
            <source>Could not open YouTube.</source>
            <translation>Impossible d'ouvrir YouTube.</translation>
        </message>
        <message>
            <source>Error: %1</source>
            <translation>Erreur : %1</translation>
        </message>
    </context>
    <context>
        <name>orvanel::SeriesDetailPlaybackModel</name>
        <message>
            <source>Series progress cleared</source>
            <translation>Progression de la série effacée</translation>
        </message>
        <message>
            <source>Ep. %1</source>
            <translation>Ép. %1</translation>
        </message>
        <message>
            <source>Resume</source>
            <translation>Reprendre</translation>
        </message>
        <message>
            <source>Play</source>
            <translation>Lire</translation>
        </message>
        <message>
            <source>Downloading…</source>
            <translation>Téléchargement…</translation>
        </message>
        <message>
            <source>Saved for offline playback</source>
            <translation>Enregistré pour la lecture hors ligne</translation>
        </message>
        <message>
            <source>This stream is segmented (HLS) and cannot be saved as a single file.</source>
            <translation>Ce flux est segmenté (HLS) et ne peut pas être enregistré comme un seul fichier.</translation>
        </message>
        <message>
            <source>Download failed</source>
            <translation>Échec du téléchargement</translation>
        </message>
        <message>
            <source>Cancel the download</source>
            <translation>Annuler le téléchargement</translation>
        </message>
        <message>
            <source>Retry the download</source>
            <translation>Relancer le téléchargement</translation>
        </message>
        <message>
            <source>Download this episode</source>
            <translation>Télécharger cet épisode</translation>
        </message>
    </context>
    <context>
        <name>orvanel::SeriesDiscoveryBodyModel</name>
        <message>
            <source>Trending series</source>
            <translation>Séries tendance</translation>
        </message>
        <message>
            <source>Because you watched </source>
            <translation>Parce que vous avez regardé </translation>
        </message>
        <message>
            <source>Must-watch</source>
            <translation>Incontournables</translation>
        </message>
        <message>
            <source>New arrivals</source>
            <translation>Nouveautés</translation>
        </message>
        <message>
            <source>Popular </source>
            <translation>Populaire en </translation>
        </message>
    </context>
    <context>
        <name>orvanel::StartupFailureMessage</name>
        <message>
            <source>OrvanelTV could not start</source>
            <translation>OrvanelTV n’a pas pu démarrer</translation>
        </message>
        <message>
            <source>The local storage could not be opened. Check that this folder exists, that you may write to it and that the disk is not full, then start OrvanelTV again:</source>
            <translation>Le stockage local n’a pas pu être ouvert. Vérifiez que ce dossier existe, que vous pouvez y écrire et que le disque n’est pas plein, puis relancez OrvanelTV :</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>Fermer</translation>
        </message>
    </context>
    <context>
        <name>orvanel::StoragePanelModel</name>
        <message>
            <source>Default (app data folder)</source>
            <translation>Par défaut (dossier de données de l'application)</translation>
        </message>
        <message>
            <source>Download folder updated</source>
            <translation>Dossier de téléchargement mis à jour</translation>
        </message>
        <message>
            <source>Using default download folder</source>
            <translation>Dossier de téléchargement par défaut utilisé</translation>
        </message>
    </context>
    <context>
        <name>orvanel::SubscriptionPanelModel</name>
        <message>
            <source>Refreshing playlist</source>
            <translation>Actualisation de la playlist</translation>
        </message>
        <message>
            <source> copied</source>
            <translation> copié</translation>
        </message>
        <message>
            <source>Playlist URL</source>
            <translation>URL de la playlist</translation>
        </message>
        <message>
            <source>Player API URL</source>
            <translation>URL de l'API Player</translation>
        </message>
        <message>
            <source>No playlist configured for this profile</source>
            <translation>Aucune playlist configurée pour ce profil</translation>
        </message>
        <message>
            <source>Playlist removed from this profile</source>
            <translation>Playlist supprimée de ce profil</translation>
        </message>
        <message>
            <source>Could not remove playlist: </source>
            <translation>Impossible de supprimer la playlist : </translation>
        </message>
        <message>
            <source>Saved</source>
            <translation>Enregistré</translation>
        </message>
    </context>
    <context>
        <name>orvanel::VodDetailOverlayModel</name>
        <message>
            <source>Could not open YouTube.</source>
            <translation>Impossible d'ouvrir YouTube.</translation>
        </message>
        <message>
            <source>Downloading…</source>
            <translation>Téléchargement…</translation>
        </message>
        <message>
            <source>Saved for offline playback</source>
            <translation>Enregistré pour la lecture hors ligne</translation>
        </message>
        <message>
            <source>This stream is segmented (HLS) and cannot be saved as a single file.</source>
            <translation>Ce flux est segmenté (HLS) et ne peut pas être enregistré comme un seul fichier.</translation>
        </message>
        <message>
            <source>Download failed</source>
            <translation>Échec du téléchargement</translation>
        </message>
    </context>
    <context>
        <name>orvanel::VodDiscoveryBodyModel</name>
        <message>
            <source>Trending movies</source>
            <translation>Films tendance</translation>
        </message>
        <message>
            <source>Because you watched </source>
            <translation>Parce que vous avez regardé </translation>
        </message>
        <message>
            <source>Must-watch</source>
            <translation>Incontournables</translation>
        </message>
        <message>
            <source>New arrivals</source>
            <translation>Nouveautés</translation>
        </message>
        <message>
            <source>Popular </source>
            <translation>Populaire en </translation>
        </message>
    </context>
</TS>
