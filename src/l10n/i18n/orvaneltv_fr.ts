<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>AppUpdateGate</name>
    <message>
        <source>Update required</source>
        <translation>Mise à jour requise</translation>
    </message>
    <message>
        <source>This version of OrvanelTV is no longer supported. Install the latest one to keep using the app.</source>
        <translation>Cette version de OrvanelTV n&apos;est plus prise en charge. Installez la dernière pour continuer à utiliser l&apos;application.</translation>
    </message>
    <message>
        <source>Download the latest version</source>
        <translation>Télécharger la dernière version</translation>
    </message>
    <message>
        <source>The download page could not be opened. Open this address from another device:</source>
        <translation>La page de téléchargement n&apos;a pas pu s&apos;ouvrir. Ouvrez cette adresse depuis un autre appareil :</translation>
    </message>
    <message>
        <source>Version %1 (build %2)</source>
        <translation>Version %1 (build %2)</translation>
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
        <translation>URL du serveur, nom d&apos;utilisateur et mot de passe de la playlist IPTV.</translation>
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
        <translation>Nom d&apos;utilisateur</translation>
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
        <translation>Vous pouvez fermer cette fenêtre, l&apos;actualisation continue en arrière-plan.</translation>
    </message>
    <message>
        <source>By saving, you confirm you have lawful access to the service you are setting up. OrvanelTV provides no content and only plays what your provider serves.</source>
        <translation>En enregistrant, vous confirmez disposer d&apos;un accès légal au service que vous configurez. OrvanelTV ne fournit aucun contenu et lit uniquement ce que votre fournisseur diffuse.</translation>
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
        <translation>Choisissez un profil du compte OrvanelTV avant d&apos;enregistrer une playlist</translation>
    </message>
    <message>
        <source>Sign in to your OrvanelTV account first</source>
        <translation>Connectez-vous d&apos;abord à votre compte OrvanelTV</translation>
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
        <translation>Enregistré, mais l&apos;actualisation de la playlist active a échoué : %1</translation>
    </message>
    <message>
        <source>Playlist updated for %1</source>
        <translation>Playlist mise à jour pour %1</translation>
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
    <message>
        <source>Wrong e-mail or password.</source>
        <translation>E-mail ou mot de passe incorrect.</translation>
    </message>
    <message>
        <source>This e-mail address is not valid.</source>
        <translation>Cette adresse e-mail n&apos;est pas valide.</translation>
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
        <translation>Cette adresse e-mail n&apos;est pas encore vérifiée.</translation>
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
    <name>NoPlaylistMessage</name>
    <message>
        <source>No playlist yet</source>
        <translation>Aucune playlist pour l’instant</translation>
    </message>
    <message>
        <source>Add your IPTV provider&apos;s account or an M3U link to this profile to watch live TV, movies and series.</source>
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
        <translation>J&apos;ai lu et j&apos;accepte les conditions d&apos;utilisation et la politique de confidentialité.</translation>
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
        <translation>J&apos;ai déjà un compte OrvanelTV</translation>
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
        <translation>Se connecter avec un service tiers vaut aussi acceptation des conditions d&apos;utilisation et de la politique de confidentialité.</translation>
    </message>
    <message>
        <source>Terms of use</source>
        <translation>Conditions d&apos;utilisation</translation>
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
    <name>PlaybackError</name>
    <message>
        <source>The player did not provide more details.</source>
        <translation>Le lecteur n&apos;a pas donné plus de détails.</translation>
    </message>
    <message>
        <source>The provider says this stream was not found. It may be offline or expired.</source>
        <translation>Le fournisseur indique que ce flux est introuvable. Il est peut-être hors ligne ou expiré.</translation>
    </message>
    <message>
        <source>The provider refused access to this stream. The playlist credentials may have expired.</source>
        <translation>Le fournisseur a refusé l&apos;accès à ce flux. Les identifiants de la playlist ont peut-être expiré.</translation>
    </message>
    <message>
        <source>The stream timed out before playback could begin.</source>
        <translation>Le flux a expiré avant que la lecture puisse commencer.</translation>
    </message>
    <message>
        <source>The player could not open this stream. It may be unavailable from the provider.</source>
        <translation>Le lecteur n&apos;a pas pu ouvrir ce flux. Il est peut-être indisponible chez le fournisseur.</translation>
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
        <translation>Fichier hors ligne introuvable et aucune playlist n&apos;est connectée pour le streaming.</translation>
    </message>
</context>
<context>
    <name>PlayerVideoLayer</name>
    <message>
        <source>Playback could not start</source>
        <translation>La lecture n&apos;a pas pu démarrer</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>Réessayer</translation>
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
        <translation>Échec de l&apos;actualisation</translation>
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
        <translation>Préparation de l&apos;accueil...</translation>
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
        <translation>Ce profil n&apos;est pas encore lié à votre compte OrvanelTV.</translation>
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
        <translation>Impossible d&apos;ouvrir %1 : %2</translation>
    </message>
    <message>
        <source>Your IPTV subscription expired on %1.</source>
        <translation>Votre abonnement IPTV a expiré le %1.</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires today (%1).</source>
        <translation>Attention, votre abonnement IPTV expire aujourd&apos;hui (%1).</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires in 1 day (%1).</source>
        <translation>Attention, votre abonnement IPTV expire dans 1 jour (%1).</translation>
    </message>
    <message>
        <source>Heads up: your IPTV subscription expires in %1 days (%2).</source>
        <translation>Attention, votre abonnement IPTV expire dans %1 jours (%2).</translation>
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
        <translation>Les favoris et l&apos;historique de lecture de ce profil seront supprimés de cet appareil.</translation>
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
        <translation>L&apos;historique de lecture, les favoris et les préférences de </translation>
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
        <translation>Les favoris, l&apos;historique, les recommandations et la progression restent séparés.</translation>
    </message>
    <message>
        <source>Use %1&apos;s playlist</source>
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
        <source>You&apos;ve reached the 5-profile limit.</source>
        <translation>Vous avez atteint la limite de 5 profils.</translation>
    </message>
    <message>
        <source>Could not save this profile to your OrvanelTV account: </source>
        <translation>Impossible d&apos;enregistrer ce profil dans votre compte OrvanelTV : </translation>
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
    <name>ProfilesCounters</name>
    <message>
        <source>Profiles</source>
        <translation>Profils</translation>
    </message>
    <message>
        <source>Playlist configured</source>
        <translation>Playlist configurée</translation>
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
        <translation>Nous n&apos;avons pas pu finir de tout charger.</translation>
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
        <translation>Préparation de l&apos;accueil et des chaînes en direct…</translation>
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
    <name>ShellStatusPills</name>
    <message>
        <source>Cancel refresh</source>
        <translation>Annuler l&apos;actualisation</translation>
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
        <translation>Échec de l&apos;actualisation</translation>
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
        <source>Check your internet connection. If it works, the problem is your provider&apos;s, not the app&apos;s.</source>
        <translation>Vérifiez votre connexion internet. Si elle fonctionne, le problème vient de votre fournisseur, pas de l&apos;application.</translation>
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
        <source>The playlist link was not found (HTTP 404). Check its address in the profile&apos;s playlist.</source>
        <translation>Le lien de la playlist est introuvable (HTTP 404). Vérifiez son adresse dans la playlist du profil.</translation>
    </message>
    <message>
        <source>The provider answered with an error (HTTP %1). The problem is your provider&apos;s, not the app&apos;s.</source>
        <translation>Le fournisseur a répondu par une erreur (HTTP %1). Le problème vient de votre fournisseur, pas de l&apos;application.</translation>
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
    <name>TrendingSeriesRail</name>
    <message>
        <source>Trending series</source>
        <translation>Séries tendance</translation>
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
        <translation>Acceptez les conditions d&apos;utilisation pour créer un compte.</translation>
    </message>
    <message>
        <source>Google sign-in is not available.</source>
        <translation>La connexion avec Google n&apos;est pas disponible.</translation>
    </message>
    <message>
        <source>This document could not be opened.</source>
        <translation>Ce document n&apos;a pas pu s&apos;ouvrir.</translation>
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
    <name>orvanel::ContinueWatchingSection</name>
    <message>
        <source>Removed from Continue watching</source>
        <translation>Retiré de la reprise</translation>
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
        <translation>Impossible d&apos;ouvrir YouTube.</translation>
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
    <name>orvanel::VodDetailOverlayModel</name>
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
</TS>
