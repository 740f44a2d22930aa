; The refusals of a folder that another account than the administrators may swap (FolderChecks.nsh:
; FolderProfilesProblem, FolderRightsProblem), in the four languages: $2 the folder whose entries let it (the
; profiles folder), $3 the account; each is followed by FolderAdministratorsOnly.

LangString FolderInProfiles ${LANG_ENGLISH} "$\"$2$\" holds the accounts' own folders (Public's too), which their \
    users may change whatever their permissions say."
LangString FolderSwapOwner ${LANG_ENGLISH} "$\"$2$\" belongs to $3, who may therefore change who may rename it."
LangString FolderSwapDelete ${LANG_ENGLISH} "$3 may rename $\"$2$\"."
LangString FolderSwapDeleteChild ${LANG_ENGLISH} "$3 may rename what $\"$2$\" holds."
LangString FolderSwapChangeRights ${LANG_ENGLISH} "$3 may change who may rename $\"$2$\"."
LangString FolderSwapUnreadable ${LANG_ENGLISH} "Setup can't read who may change $\"$2$\"."
LangString FolderAdministratorsOnly ${LANG_ENGLISH} "Whoever may change the folder or one above it could put another \
    program in the place of the one every user's screensaver starts: Setup installs only where administrators alone \
    may change the folder and those above it (as in Program Files)."

LangString FolderInProfiles ${LANG_GERMAN} "$\"$2$\" enthält die eigenen Ordner der Konten (auch die öffentlichen), \
    die ihre Benutzer ändern dürfen, was immer ihre Berechtigungen sagen."
LangString FolderSwapOwner ${LANG_GERMAN} "$\"$2$\" gehört $\"$3$\", der damit festlegen kann, wer den Ordner \
    umbenennen darf."
LangString FolderSwapDelete ${LANG_GERMAN} "$\"$3$\" darf $\"$2$\" umbenennen."
LangString FolderSwapDeleteChild ${LANG_GERMAN} "$\"$3$\" darf umbenennen, was $\"$2$\" enthält."
LangString FolderSwapChangeRights ${LANG_GERMAN} "$\"$3$\" darf ändern, wer $\"$2$\" umbenennen darf."
LangString FolderSwapUnreadable ${LANG_GERMAN} "Das Setup kann nicht lesen, wer $\"$2$\" ändern darf."
LangString FolderAdministratorsOnly ${LANG_GERMAN} "Wer den Ordner oder einen darüber ändern darf, könnte das \
    Programm austauschen, das der Bildschirmschoner jedes Benutzers startet: Das Setup installiert nur, wo allein \
    Administratoren diese Ordner ändern dürfen (wie in Program Files)."

LangString FolderInProfiles ${LANG_FRENCH} "$\"$2$\" contient les dossiers propres des comptes (Public compris), que \
    leurs utilisateurs peuvent modifier quelles que soient les autorisations."
LangString FolderSwapOwner ${LANG_FRENCH} "$\"$2$\" appartient à $\"$3$\", qui peut donc décider qui a le droit de le \
    renommer."
LangString FolderSwapDelete ${LANG_FRENCH} "$\"$3$\" peut renommer $\"$2$\"."
LangString FolderSwapDeleteChild ${LANG_FRENCH} "$\"$3$\" peut renommer ce que contient $\"$2$\"."
LangString FolderSwapChangeRights ${LANG_FRENCH} "$\"$3$\" peut décider qui a le droit de renommer $\"$2$\"."
LangString FolderSwapUnreadable ${LANG_FRENCH} "Impossible de lire qui peut modifier $\"$2$\"."
LangString FolderAdministratorsOnly ${LANG_FRENCH} "Qui peut modifier ce dossier ou un dossier parent pourrait \
    remplacer le programme que lance l'écran de veille de chaque utilisateur : l'installation se fait seulement là où \
    seuls les administrateurs peuvent les modifier (comme dans Program Files)."

LangString FolderInProfiles ${LANG_RUSSIAN} "В $\"$2$\" лежат собственные папки учётных записей (и общая), которые \
    их пользователи могут менять независимо от разрешений."
LangString FolderSwapOwner ${LANG_RUSSIAN} "Владелец $\"$2$\" — $\"$3$\", поэтому он может решать, кому разрешено \
    переименовывать эту папку."
LangString FolderSwapDelete ${LANG_RUSSIAN} "$\"$3$\" может переименовать $\"$2$\"."
LangString FolderSwapDeleteChild ${LANG_RUSSIAN} "$\"$3$\" может переименовывать содержимое $\"$2$\"."
LangString FolderSwapChangeRights ${LANG_RUSSIAN} "$\"$3$\" может решать, кому разрешено переименовывать $\"$2$\"."
LangString FolderSwapUnreadable ${LANG_RUSSIAN} "Не удаётся прочитать, кто может изменять $\"$2$\"."
LangString FolderAdministratorsOnly ${LANG_RUSSIAN} "Кто может изменить папку или папку над ней, может подменить \
    программу, которую запускает заставка любого пользователя: установка возможна только туда, где их меняют лишь \
    администраторы (как в Program Files)."
