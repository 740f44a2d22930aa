; Setup's and the uninstaller's own texts in the four languages the programs speak; NSIS's language files give the
; rest of the pages. Variables in a text are filled in where it is shown. The texts shown before the first page are
; defines (EARLY_<name>_<language>) that EarlyText picks: NSIS takes the language of a LangString only once .onInit
; has ended, so these would speak Windows' language.

!macro EarlyText OUT NAME
  ${If} $ProductLanguage == "de"
    StrCpy ${OUT} "${EARLY_${NAME}_de}"
  ${ElseIf} $ProductLanguage == "fr"
    StrCpy ${OUT} "${EARLY_${NAME}_fr}"
  ${ElseIf} $ProductLanguage == "ru"
    StrCpy ${OUT} "${EARLY_${NAME}_ru}"
  ${Else}
    StrCpy ${OUT} "${EARLY_${NAME}_en}"
  ${EndIf}
!macroend

; ---- English ----
!define EARLY_NotAdmin_en "${APP} Setup needs administrative rights: start it again and allow it to make \
    changes (or run it as an administrator)."
!define EARLY_UnNotAdmin_en "Removing ${APP} needs administrative rights."
!define EARLY_AnotherSetup_en "${APP} Setup is running already: finish it first."
!define EARLY_UnknownLanguage_en "Unknown language $\"$4$\": choose en, de, fr or ru."
!define EARLY_UnknownSwitch_en "Unknown switch $\"$0$\"."
!define EARLY_BadChoice_en "$\"$0$\": a choice is on with =1, =on, =true or =yes and off with =0, =off, \
    =false or =no."
!define EARLY_Downgrade_en "${APP} $EarlierVersion is installed, newer than this Setup's ${VERSION}.$\r$\n\
    Replace it with the older version?"
LangString ProgramsRunning ${LANG_ENGLISH} "${APP} is running (the screensaver, the animated wallpaper or its \
    settings).$\r$\n$\r$\nClose it (the wallpaper: its icon in the notification area, Exit), then choose Retry."
LangString UninstallerRunning ${LANG_ENGLISH} "The uninstaller of ${APP} is running (an uninstall, or its box \
    waiting for an answer).$\r$\n$\r$\nLet it finish or close it, then choose Retry."
LangString FileNotWritten ${LANG_ENGLISH} "Setup can't write $\"$0$\"."
LangString FolderIntro ${LANG_ENGLISH} "Setup installs ${APP} into the folder below: a new or empty one, or the one \
    it is installed in. To install it elsewhere, type another folder or choose Browse."
LangString FolderRefused ${LANG_ENGLISH} "Setup can't install into $\"$TypedFolder$\".$\r$\n$0$\r$\n\
    Choose another folder."
LangString FolderTooLong ${LANG_ENGLISH} "The folder's name is too long: Windows can't reach the programs' files \
    inside it."
LangString FolderNoDrive ${LANG_ENGLISH} "The folder must be given with its drive, as C:\Program Files\${APP}."
LangString FolderMissingDrive ${LANG_ENGLISH} "There is no drive $1."
LangString FolderRoot ${LANG_ENGLISH} "Setup installs into a folder of its own, not into the root of a drive."
LangString FolderLetters ${LANG_ENGLISH} "The folder's name has letters that Windows' language for non-Unicode \
    programs lacks."
LangString FolderFileInTheWay ${LANG_ENGLISH} "A file is in the way: $\"$1$\"."
LangString FolderNotEmpty ${LANG_ENGLISH} "The folder holds other files: Setup installs only into a new or empty \
    folder, or over ${APP} where it is installed."
LangString FolderCantCreate ${LANG_ENGLISH} "The folder can't be created there."
LangString FolderNoWrite ${LANG_ENGLISH} "Setup may not write into that folder."
LangString EarlierNotRemoved ${LANG_ENGLISH} "${APP} is installed in $\"$EarlierFolder$\" too, and its \
    uninstaller could not remove it.$\r$\nRemove it first (Windows' list of programs), or install into that folder."
LangString SystemCopyFailed ${LANG_ENGLISH} "Setup can't copy the screensaver into $SYSDIR."
LangString LanguageTitle ${LANG_ENGLISH} "Language"
LangString LanguageSubtitle ${LANG_ENGLISH} "The language of the screensaver's settings and messages."
LangString LanguageLabel ${LANG_ENGLISH} "${APP} speaks:"
LangString OptionsTitle ${LANG_ENGLISH} "Options"
LangString OptionsSubtitle ${LANG_ENGLISH} "How ${APP} starts."
LangString MakeCurrentBox ${LANG_ENGLISH} "Make ${APP} my screensaver"
LangString AutoStartBox ${LANG_ENGLISH} "Start the animated wallpaper with Windows"
LangString SettingsBox ${LANG_ENGLISH} "Open the screensaver settings when Setup ends"
LangString KeepSettings ${LANG_ENGLISH} "Keep your ${APP} settings for a later install?"
!define EARLY_NotTheInstall_en "${APP} is not installed in $\"$INSTDIR$\": this uninstaller removes nothing \
    there.$\r$\nTo remove ${APP}, use Windows' list of programs."
!define EARLY_NotItsOwn_en "This uninstaller is not the one in $\"$INSTDIR$\": it removes nothing.$\r$\nTo remove \
    ${APP}, use Windows' list of programs."
!define EARLY_InstalledUninstallerChanged_en "$\"$R0$\" is not the uninstaller Setup put there: it is not started \
    with administrative rights, and nothing is removed.$\r$\nInstall ${APP} into $\"$INSTDIR$\" again, then remove it."
!define EARLY_SwitchAfterFolder_en "$\"$0$\": the folder's name takes the rest of the line, the switches after it \
    too. Give /D= last, or quote it: $\"/D=C:\Some Folder$\"."
LangString FolderNameEnd ${LANG_ENGLISH} "A name in the folder's path ends with a dot or a blank, which Windows \
    drops: $\"$1$\"."
LangString FolderReservedName ${LANG_ENGLISH} "$\"$1$\" is the name of a device to Windows, not a folder's."
LangString FolderForbiddenCharacter ${LANG_ENGLISH} "The folder's name has a character Windows forbids in names: $4"
LangString FolderWindows ${LANG_ENGLISH} "$\"$1$\" is a folder of Windows' own: Setup installs into a folder of its \
    own."
LangString FolderRegisteredOther ${LANG_ENGLISH} "Windows' list of programs names $\"$1$\" as the folder of ${APP}, \
    but another program's files are there: Setup leaves that folder alone. Choose another folder."
LangString UninstallKept ${LANG_ENGLISH} "Kept, changed since Setup put them:"
LangString KeepTitle ${LANG_ENGLISH} "Settings"
LangString KeepSubtitle ${LANG_ENGLISH} "Whether your settings stay for a later install."
LangString KeepOption ${LANG_ENGLISH} "Keep my settings for a later install"
LangString RemoveOption ${LANG_ENGLISH} "Remove my settings too"

; ---- Deutsch ----
!define EARLY_NotAdmin_de "Das Setup von ${APP} braucht Administratorrechte: Starten Sie es erneut und \
    erlauben Sie ihm, Änderungen vorzunehmen (oder führen Sie es als Administrator aus)."
!define EARLY_UnNotAdmin_de "Zum Entfernen von ${APP} sind Administratorrechte nötig."
!define EARLY_AnotherSetup_de "Das Setup von ${APP} läuft bereits: Beenden Sie es zuerst."
!define EARLY_UnknownLanguage_de "Unbekannte Sprache $\"$4$\": Wählen Sie en, de, fr oder ru."
!define EARLY_UnknownSwitch_de "Unbekannter Schalter $\"$0$\"."
!define EARLY_BadChoice_de "$\"$0$\": Eine Auswahl wird mit =1, =on, =true oder =yes ein- und mit =0, =off, \
    =false oder =no ausgeschaltet."
!define EARLY_Downgrade_de "${APP} $EarlierVersion ist installiert und neuer als die Version ${VERSION} \
    dieses Setups.$\r$\nDurch die ältere Version ersetzen?"
LangString ProgramsRunning ${LANG_GERMAN} "${APP} läuft (der Bildschirmschoner, der animierte Hintergrund oder \
    seine Einstellungen).$\r$\n$\r$\nBeenden Sie es (den Hintergrund: sein Symbol im Infobereich, Beenden) und \
    wählen Sie dann Wiederholen."
LangString UninstallerRunning ${LANG_GERMAN} "Das Deinstallationsprogramm von ${APP} läuft (eine \
    Deinstallation oder sein Fenster, das auf eine Antwort wartet).$\r$\n$\r$\nLassen Sie es zu Ende laufen oder \
    schließen Sie es und wählen Sie dann Wiederholen."
LangString FileNotWritten ${LANG_GERMAN} "Das Setup kann $\"$0$\" nicht schreiben."
LangString FolderIntro ${LANG_GERMAN} "Das Setup installiert ${APP} in den Ordner unten: einen neuen oder leeren \
    oder den, in dem es installiert ist. Für einen anderen Ordner geben Sie ihn ein oder wählen Sie Durchsuchen."
LangString FolderRefused ${LANG_GERMAN} "Das Setup kann nicht in $\"$TypedFolder$\" installieren.$\r$\n$0$\r$\n\
    Wählen Sie einen anderen Ordner."
LangString FolderTooLong ${LANG_GERMAN} "Der Name des Ordners ist zu lang: Windows erreicht die Dateien der \
    Programme darin nicht."
LangString FolderNoDrive ${LANG_GERMAN} "Geben Sie den Ordner mit seinem Laufwerk an, etwa \
    C:\Program Files\${APP}."
LangString FolderMissingDrive ${LANG_GERMAN} "Es gibt kein Laufwerk $1."
LangString FolderRoot ${LANG_GERMAN} "Das Setup installiert in einen eigenen Ordner, nicht in das Stammverzeichnis \
    eines Laufwerks."
LangString FolderLetters ${LANG_GERMAN} "Der Name des Ordners enthält Zeichen, die der Sprache von Windows für \
    Nicht-Unicode-Programme fehlen."
LangString FolderFileInTheWay ${LANG_GERMAN} "Eine Datei steht im Weg: $\"$1$\"."
LangString FolderNotEmpty ${LANG_GERMAN} "Der Ordner enthält andere Dateien: Das Setup installiert nur in einen \
    neuen oder leeren Ordner oder über ${APP} dort, wo es installiert ist."
LangString FolderCantCreate ${LANG_GERMAN} "Der Ordner kann dort nicht angelegt werden."
LangString FolderNoWrite ${LANG_GERMAN} "Das Setup darf in diesen Ordner nicht schreiben."
LangString EarlierNotRemoved ${LANG_GERMAN} "${APP} ist auch in $\"$EarlierFolder$\" installiert, und sein \
    Deinstallationsprogramm konnte es nicht entfernen.$\r$\nEntfernen Sie es zuerst (über die Programmliste von \
    Windows) oder installieren Sie in diesen Ordner."
LangString SystemCopyFailed ${LANG_GERMAN} "Das Setup kann den Bildschirmschoner nicht nach $SYSDIR kopieren."
LangString LanguageTitle ${LANG_GERMAN} "Sprache"
LangString LanguageSubtitle ${LANG_GERMAN} "Die Sprache der Einstellungen und Meldungen des Bildschirmschoners."
LangString LanguageLabel ${LANG_GERMAN} "${APP} spricht:"
LangString OptionsTitle ${LANG_GERMAN} "Optionen"
LangString OptionsSubtitle ${LANG_GERMAN} "Wie ${APP} startet."
LangString MakeCurrentBox ${LANG_GERMAN} "${APP} als Bildschirmschoner verwenden"
LangString AutoStartBox ${LANG_GERMAN} "Den animierten Hintergrund mit Windows starten"
LangString SettingsBox ${LANG_GERMAN} "Die Einstellungen des Bildschirmschoners nach dem Setup öffnen"
LangString KeepSettings ${LANG_GERMAN} "Ihre Einstellungen von ${APP} für eine spätere Installation behalten?"
!define EARLY_NotTheInstall_de "${APP} ist nicht in $\"$INSTDIR$\" installiert: Dieses Deinstallationsprogramm \
    entfernt dort nichts.$\r$\nUm ${APP} zu entfernen, verwenden Sie die Programmliste von Windows."
!define EARLY_NotItsOwn_de "Dieses Deinstallationsprogramm ist nicht das in $\"$INSTDIR$\": Es entfernt \
    nichts.$\r$\nUm ${APP} zu entfernen, verwenden Sie die Programmliste von Windows."
!define EARLY_InstalledUninstallerChanged_de "$\"$R0$\" ist nicht das Deinstallationsprogramm, das das Setup dort \
    abgelegt hat: Es wird nicht mit Administratorrechten gestartet, und nichts wird entfernt.$\r$\nInstallieren Sie \
    ${APP} erneut in $\"$INSTDIR$\" und entfernen Sie es dann."
!define EARLY_SwitchAfterFolder_de "$\"$0$\": Der Name des Ordners reicht bis zum Ende der Zeile, mit den Schaltern \
    danach. Geben Sie /D= zuletzt an oder in Anführungszeichen: $\"/D=C:\Some Folder$\"."
LangString FolderNameEnd ${LANG_GERMAN} "Ein Name im Pfad des Ordners endet mit einem Punkt oder Leerzeichen, das \
    Windows weglässt: $\"$1$\"."
LangString FolderReservedName ${LANG_GERMAN} "$\"$1$\" ist für Windows der Name eines Geräts, nicht eines Ordners."
LangString FolderForbiddenCharacter ${LANG_GERMAN} "Der Name des Ordners enthält ein Zeichen, das Windows in Namen \
    verbietet: $4"
LangString FolderWindows ${LANG_GERMAN} "$\"$1$\" ist ein Ordner von Windows selbst: Das Setup installiert in einen \
    eigenen Ordner."
LangString FolderRegisteredOther ${LANG_GERMAN} "Die Programmliste von Windows nennt $\"$1$\" als Ordner von ${APP}, \
    doch dort liegen Dateien eines anderen Programms: Das Setup lässt diesen Ordner unberührt. Wählen Sie einen \
    anderen Ordner."
LangString UninstallKept ${LANG_GERMAN} "Behalten, seit dem Setup geändert:"
LangString KeepTitle ${LANG_GERMAN} "Einstellungen"
LangString KeepSubtitle ${LANG_GERMAN} "Ob Ihre Einstellungen für eine spätere Installation bleiben."
LangString KeepOption ${LANG_GERMAN} "Meine Einstellungen für eine spätere Installation behalten"
LangString RemoveOption ${LANG_GERMAN} "Meine Einstellungen auch entfernen"

; ---- Français ----
!define EARLY_NotAdmin_fr "L'installation de ${APP} demande les droits d'administrateur : relancez-la et \
    autorisez-la à apporter des modifications (ou exécutez-la en tant qu'administrateur)."
!define EARLY_UnNotAdmin_fr "La suppression de ${APP} demande les droits d'administrateur."
!define EARLY_AnotherSetup_fr "L'installation de ${APP} est déjà en cours : terminez-la d'abord."
!define EARLY_UnknownLanguage_fr "Langue inconnue $\"$4$\" : choisissez en, de, fr ou ru."
!define EARLY_UnknownSwitch_fr "Option inconnue $\"$0$\"."
!define EARLY_BadChoice_fr "$\"$0$\" : un choix s'active avec =1, =on, =true ou =yes et se désactive avec \
    =0, =off, =false ou =no."
!define EARLY_Downgrade_fr "${APP} $EarlierVersion est installé, plus récent que la version ${VERSION} de \
    cette installation.$\r$\nLe remplacer par la version plus ancienne ?"
LangString ProgramsRunning ${LANG_FRENCH} "${APP} est en cours d'exécution (l'économiseur d'écran, le fond d'écran \
    animé ou ses paramètres).$\r$\n$\r$\nFermez-le (le fond d'écran : son icône dans la zone de notification, \
    Quitter), puis choisissez Réessayer."
LangString UninstallerRunning ${LANG_FRENCH} "Le programme de désinstallation de ${APP} s'exécute (une \
    désinstallation, ou sa fenêtre qui attend une réponse).$\r$\n$\r$\nLaissez-le se terminer ou fermez-le, puis \
    choisissez Réessayer."
LangString FileNotWritten ${LANG_FRENCH} "Impossible d'écrire $\"$0$\"."
LangString FolderIntro ${LANG_FRENCH} "L'installation place ${APP} dans le dossier ci-dessous : un dossier nouveau \
    ou vide, ou celui où il est installé. Pour un autre dossier, saisissez-le ou choisissez Parcourir."
LangString FolderRefused ${LANG_FRENCH} "Impossible d'installer dans $\"$TypedFolder$\".$\r$\n$0$\r$\n\
    Choisissez un autre dossier."
LangString FolderTooLong ${LANG_FRENCH} "Le nom du dossier est trop long : Windows n'atteindrait pas les fichiers \
    des programmes qu'il contient."
LangString FolderNoDrive ${LANG_FRENCH} "Indiquez le dossier avec son lecteur, par exemple C:\Program Files\${APP}."
LangString FolderMissingDrive ${LANG_FRENCH} "Le lecteur $1 n'existe pas."
LangString FolderRoot ${LANG_FRENCH} "L'installation se fait dans un dossier à part, pas à la racine d'un lecteur."
LangString FolderLetters ${LANG_FRENCH} "Le nom du dossier contient des caractères absents de la langue de Windows \
    pour les programmes non Unicode."
LangString FolderFileInTheWay ${LANG_FRENCH} "Un fichier est dans le chemin : $\"$1$\"."
LangString FolderNotEmpty ${LANG_FRENCH} "Le dossier contient d'autres fichiers : l'installation ne se fait que dans \
    un dossier nouveau ou vide, ou par-dessus ${APP} là où il est installé."
LangString FolderCantCreate ${LANG_FRENCH} "Le dossier ne peut pas être créé à cet endroit."
LangString FolderNoWrite ${LANG_FRENCH} "L'installation n'a pas le droit d'écrire dans ce dossier."
LangString EarlierNotRemoved ${LANG_FRENCH} "${APP} est aussi installé dans $\"$EarlierFolder$\", et son programme \
    de désinstallation n'a pas pu l'enlever.$\r$\nDésinstallez-le d'abord (liste des programmes de Windows), ou \
    installez dans ce dossier."
LangString SystemCopyFailed ${LANG_FRENCH} "Impossible de copier l'économiseur d'écran dans $SYSDIR."
LangString LanguageTitle ${LANG_FRENCH} "Langue"
LangString LanguageSubtitle ${LANG_FRENCH} "La langue des paramètres et des messages de l'économiseur d'écran."
LangString LanguageLabel ${LANG_FRENCH} "${APP} parle :"
LangString OptionsTitle ${LANG_FRENCH} "Options"
LangString OptionsSubtitle ${LANG_FRENCH} "Comment ${APP} démarre."
LangString MakeCurrentBox ${LANG_FRENCH} "Faire de ${APP} mon économiseur d'écran"
LangString AutoStartBox ${LANG_FRENCH} "Lancer le fond d'écran animé avec Windows"
LangString SettingsBox ${LANG_FRENCH} "Ouvrir les paramètres de l'économiseur d'écran à la fin de l'installation"
LangString KeepSettings ${LANG_FRENCH} "Conserver vos paramètres de ${APP} pour une installation ultérieure ?"
!define EARLY_NotTheInstall_fr "${APP} n'est pas installé dans $\"$INSTDIR$\" : ce programme de désinstallation n'y \
    enlève rien.$\r$\nPour enlever ${APP}, utilisez la liste des programmes de Windows."
!define EARLY_NotItsOwn_fr "Ce programme de désinstallation n'est pas celui de $\"$INSTDIR$\" : il n'enlève rien.$\r$\n\
    Pour enlever ${APP}, utilisez la liste des programmes de Windows."
!define EARLY_InstalledUninstallerChanged_fr "$\"$R0$\" n'est pas le programme de désinstallation que \
    l'installation y a mis : il n'est pas lancé avec les droits d'administrateur, et rien n'est enlevé.$\r$\n\
    Réinstallez ${APP} dans $\"$INSTDIR$\", puis enlevez-le."
!define EARLY_SwitchAfterFolder_fr "$\"$0$\" : le nom du dossier va jusqu'à la fin de la ligne, options comprises. \
    Placez /D= en dernier, ou entre guillemets : $\"/D=C:\Some Folder$\"."
LangString FolderNameEnd ${LANG_FRENCH} "Un nom du chemin du dossier finit par un point ou une espace, que Windows \
    supprime : $\"$1$\"."
LangString FolderReservedName ${LANG_FRENCH} "Pour Windows, $\"$1$\" est le nom d'un périphérique, pas d'un dossier."
LangString FolderForbiddenCharacter ${LANG_FRENCH} "Le nom du dossier contient un caractère que Windows interdit dans \
    les noms : $4"
LangString FolderWindows ${LANG_FRENCH} "$\"$1$\" est un dossier de Windows lui-même : l'installation se fait dans un \
    dossier à part."
LangString FolderRegisteredOther ${LANG_FRENCH} "La liste des programmes de Windows indique $\"$1$\" comme dossier de \
    ${APP}, mais il contient les fichiers d'un autre programme : l'installation n'y touche pas. Choisissez un autre \
    dossier."
LangString UninstallKept ${LANG_FRENCH} "Conservés, modifiés depuis l'installation :"
LangString KeepTitle ${LANG_FRENCH} "Paramètres"
LangString KeepSubtitle ${LANG_FRENCH} "Conserver ou non vos paramètres pour une installation ultérieure."
LangString KeepOption ${LANG_FRENCH} "Conserver mes paramètres pour une installation ultérieure"
LangString RemoveOption ${LANG_FRENCH} "Supprimer aussi mes paramètres"

; ---- Русский ----
!define EARLY_NotAdmin_ru "Установке ${APP} нужны права администратора: запустите её снова и разрешите \
    ей вносить изменения (или запустите её от имени администратора)."
!define EARLY_UnNotAdmin_ru "Для удаления ${APP} нужны права администратора."
!define EARLY_AnotherSetup_ru "Установка ${APP} уже запущена: сначала завершите её."
!define EARLY_UnknownLanguage_ru "Неизвестный язык $\"$4$\": выберите en, de, fr или ru."
!define EARLY_UnknownSwitch_ru "Неизвестный ключ $\"$0$\"."
!define EARLY_BadChoice_ru "$\"$0$\": выбор включается значениями =1, =on, =true или =yes и выключается \
    значениями =0, =off, =false или =no."
!define EARLY_Downgrade_ru "Установлена версия ${APP} $EarlierVersion, более новая, чем версия ${VERSION} \
    этой установки.$\r$\nЗаменить её более старой версией?"
LangString ProgramsRunning ${LANG_RUSSIAN} "${APP} запущен (заставка, анимированные обои или их настройки).$\r$\n\
    $\r$\nЗакройте его (обои: значок в области уведомлений, Выход) и нажмите «Повтор»."
LangString UninstallerRunning ${LANG_RUSSIAN} "Программа удаления ${APP} запущена (идёт удаление или её окно \
    ждёт ответа).$\r$\n$\r$\nДождитесь её завершения или закройте её и нажмите «Повтор»."
LangString FileNotWritten ${LANG_RUSSIAN} "Не удаётся записать $\"$0$\"."
LangString FolderIntro ${LANG_RUSSIAN} "${APP} будет установлен в папку ниже: новую или пустую либо ту, в которой \
    он уже установлен. Чтобы выбрать другую, введите её имя или нажмите «Обзор»."
LangString FolderRefused ${LANG_RUSSIAN} "Установка в $\"$TypedFolder$\" невозможна.$\r$\n$0$\r$\n\
    Выберите другую папку."
LangString FolderTooLong ${LANG_RUSSIAN} "Слишком длинное имя папки: Windows не найдёт в ней файлы программ."
LangString FolderNoDrive ${LANG_RUSSIAN} "Укажите папку вместе с диском, например C:\Program Files\${APP}."
LangString FolderMissingDrive ${LANG_RUSSIAN} "Диска $1 нет."
LangString FolderRoot ${LANG_RUSSIAN} "Установка выполняется в отдельную папку, а не в корень диска."
LangString FolderLetters ${LANG_RUSSIAN} "В имени папки есть буквы, которых нет в языке Windows для программ, \
    не поддерживающих Юникод."
LangString FolderFileInTheWay ${LANG_RUSSIAN} "Мешает файл: $\"$1$\"."
LangString FolderNotEmpty ${LANG_RUSSIAN} "В папке есть другие файлы: установка выполняется только в новую или \
    пустую папку либо поверх уже установленного ${APP}."
LangString FolderCantCreate ${LANG_RUSSIAN} "Здесь невозможно создать папку."
LangString FolderNoWrite ${LANG_RUSSIAN} "Установке запрещено писать в эту папку."
LangString EarlierNotRemoved ${LANG_RUSSIAN} "${APP} установлен также в $\"$EarlierFolder$\", и его программа \
    удаления не смогла его удалить.$\r$\nСначала удалите его (список программ Windows) или выполните установку в эту \
    папку."
LangString SystemCopyFailed ${LANG_RUSSIAN} "Не удаётся скопировать заставку в $SYSDIR."
LangString LanguageTitle ${LANG_RUSSIAN} "Язык"
LangString LanguageSubtitle ${LANG_RUSSIAN} "Язык настроек и сообщений заставки."
LangString LanguageLabel ${LANG_RUSSIAN} "Язык ${APP}:"
LangString OptionsTitle ${LANG_RUSSIAN} "Параметры"
LangString OptionsSubtitle ${LANG_RUSSIAN} "Как запускается ${APP}."
LangString MakeCurrentBox ${LANG_RUSSIAN} "Сделать ${APP} моей заставкой"
LangString AutoStartBox ${LANG_RUSSIAN} "Запускать анимированные обои вместе с Windows"
LangString SettingsBox ${LANG_RUSSIAN} "Открыть настройки заставки после установки"
LangString KeepSettings ${LANG_RUSSIAN} "Сохранить настройки ${APP} для следующей установки?"
!define EARLY_NotTheInstall_ru "${APP} не установлен в $\"$INSTDIR$\": эта программа удаления ничего там не \
    удаляет.$\r$\nЧтобы удалить ${APP}, воспользуйтесь списком программ Windows."
!define EARLY_NotItsOwn_ru "Эта программа удаления не из папки $\"$INSTDIR$\": она ничего не удаляет.$\r$\nЧтобы \
    удалить ${APP}, воспользуйтесь списком программ Windows."
!define EARLY_InstalledUninstallerChanged_ru "$\"$R0$\" — не та программа удаления, которую туда поместила \
    установка: она не запускается с правами администратора, и ничего не удаляется.$\r$\nУстановите ${APP} в \
    $\"$INSTDIR$\" заново, затем удалите его."
!define EARLY_SwitchAfterFolder_ru "$\"$0$\": имя папки занимает всю оставшуюся строку вместе с ключами после него. \
    Укажите /D= последним или в кавычках: $\"/D=C:\Some Folder$\"."
LangString FolderNameEnd ${LANG_RUSSIAN} "Имя в пути папки оканчивается точкой или пробелом, которые Windows \
    отбрасывает: $\"$1$\"."
LangString FolderReservedName ${LANG_RUSSIAN} "Для Windows $\"$1$\" — имя устройства, а не папки."
LangString FolderForbiddenCharacter ${LANG_RUSSIAN} "В имени папки есть символ, запрещённый Windows в именах: $4"
LangString FolderWindows ${LANG_RUSSIAN} "$\"$1$\" — собственная папка Windows: установка выполняется в отдельную \
    папку."
LangString FolderRegisteredOther ${LANG_RUSSIAN} "Список программ Windows называет $\"$1$\" папкой ${APP}, но в ней \
    файлы другой программы: установка её не трогает. Выберите другую папку."
LangString UninstallKept ${LANG_RUSSIAN} "Оставлены, так как изменены после установки:"
LangString KeepTitle ${LANG_RUSSIAN} "Настройки"
LangString KeepSubtitle ${LANG_RUSSIAN} "Сохранить ли ваши настройки для следующей установки."
LangString KeepOption ${LANG_RUSSIAN} "Сохранить мои настройки для следующей установки"
LangString RemoveOption ${LANG_RUSSIAN} "Удалить и мои настройки"

; Setup's record and folder checks
; The titles of Setup's and the uninstaller's message boxes, as NSIS's language files have their windows' captions.
!define BOX_TITLE_Setup_en "${APP} Setup"
!define BOX_TITLE_Setup_de "Installation von ${APP}"
!define BOX_TITLE_Setup_fr "Installation de ${APP}"
!define BOX_TITLE_Setup_ru "Установка ${APP}"
!define BOX_TITLE_Uninstall_en "${APP} Uninstall"
!define BOX_TITLE_Uninstall_de "Deinstallation von ${APP}"
!define BOX_TITLE_Uninstall_fr "Désinstallation de ${APP}"
!define BOX_TITLE_Uninstall_ru "Удаление ${APP}"
!define EARLY_SecondFolder_en "$\"$0$\": a second folder. Name the one folder to install into once."
!define EARLY_SecondFolder_de "$\"$0$\": ein zweiter Ordner. Geben Sie den Ordner, in den installiert wird, nur einmal an."
!define EARLY_SecondFolder_fr "$\"$0$\" : un second dossier. Indiquez une seule fois le dossier d'installation."
!define EARLY_SecondFolder_ru "$\"$0$\": вторая папка. Укажите папку для установки один раз."
; A command line longer than NSIS's strings hold ($0: its length).
!define EARLY_LongCommandLine_en "The command line has $0 characters, more than the ${LONGEST_COMMAND_LINE} it may \
    have: nothing was done."
!define EARLY_LongCommandLine_de "Die Befehlszeile hat $0 Zeichen, mehr als die erlaubten ${LONGEST_COMMAND_LINE}: \
    Es wurde nichts geändert."
!define EARLY_LongCommandLine_fr "La ligne de commande compte $0 caractères, plus que les ${LONGEST_COMMAND_LINE} \
    permis : rien n'a été fait."
!define EARLY_LongCommandLine_ru "В командной строке $0 символов, больше допустимых ${LONGEST_COMMAND_LINE}: ничего \
    не сделано."
; The one way out of a damaged record, said alike by Setup and the uninstaller (exits 3 and 9): Setup then forgets
; the entry of a folder that is gone and installs whole.
!define ADVICE_RecordDamaged_en "If that folder holds only ${APP}, delete it (your settings are kept), then run Setup \
    again."
!define ADVICE_RecordDamaged_de "Enthält dieser Ordner nur ${APP}, löschen Sie ihn (Ihre Einstellungen bleiben) und \
    starten Sie das Setup erneut."
!define ADVICE_RecordDamaged_fr "Si ce dossier ne contient que ${APP}, supprimez-le (vos réglages sont conservés), \
    puis relancez l'installation."
!define ADVICE_RecordDamaged_ru "Если в этой папке только ${APP}, удалите её (ваши настройки сохранятся) и запустите \
    установку снова."
!define EARLY_RecordDamaged_en "The record of the earlier install in $\"$DamagedRecord$\" is damaged: Setup changes \
    nothing.$\r$\n${ADVICE_RecordDamaged_en}"
!define EARLY_RecordDamaged_de "Die Aufzeichnung der früheren Installation in $\"$DamagedRecord$\" ist beschädigt: \
    Das Setup ändert nichts.$\r$\n${ADVICE_RecordDamaged_de}"
!define EARLY_RecordDamaged_fr "L'enregistrement de l'installation précédente dans $\"$DamagedRecord$\" est \
    endommagé : l'installation ne change rien.$\r$\n${ADVICE_RecordDamaged_fr}"
!define EARLY_RecordDamaged_ru "Запись о прежней установке в $\"$DamagedRecord$\" повреждена: установка ничего не \
    меняет.$\r$\n${ADVICE_RecordDamaged_ru}"
LangString FolderLinked ${LANG_ENGLISH} "$\"$2$\" is a link to another folder: Setup installs only into a real \
    folder, never through a link."
LangString FolderLinked ${LANG_GERMAN} "$\"$2$\" ist eine Verknüpfung zu einem anderen Ordner: Das Setup installiert \
    nur in einen echten Ordner, nie über eine Verknüpfung."
LangString FolderLinked ${LANG_FRENCH} "$\"$2$\" est un lien vers un autre dossier : l'installation se fait dans un \
    vrai dossier, jamais à travers un lien."
LangString FolderLinked ${LANG_RUSSIAN} "$\"$2$\" — ссылка на другую папку: установка выполняется только в настоящую \
    папку, не через ссылку."
LangString EarlierFolderSwapped ${LANG_ENGLISH} "$\"$1$\" is no longer the folder ${APP} was installed in (a link or \
    another folder is in its place): Setup changes nothing.$\r$\nPut the folder back, or remove ${APP} first."
LangString EarlierFolderSwapped ${LANG_GERMAN} "$\"$1$\" ist nicht mehr der Ordner, in den ${APP} installiert wurde \
    (eine Verknüpfung oder ein anderer Ordner steht an seiner Stelle): Das Setup ändert nichts.$\r$\nStellen Sie den \
    Ordner wieder her oder entfernen Sie ${APP} zuerst."
LangString EarlierFolderSwapped ${LANG_FRENCH} "$\"$1$\" n'est plus le dossier où ${APP} a été installé (un lien ou \
    un autre dossier est à sa place) : l'installation ne change rien.$\r$\nRemettez le dossier en place, ou \
    désinstallez d'abord ${APP}."
LangString EarlierFolderSwapped ${LANG_RUSSIAN} "$\"$1$\" — уже не та папка, в которую был установлен ${APP} (на её \
    месте ссылка или другая папка): установка ничего не меняет.$\r$\nВерните папку на место или сначала удалите ${APP}."
LangString EarlierUninstallerChanged ${LANG_ENGLISH} "$\"$1$\" is not the uninstaller Setup put there: it was \
    changed or replaced since, and Setup does not run it.$\r$\nSetup changes nothing. Reinstall ${APP} into \
    $\"$EarlierFolder$\", or delete that folder, then run Setup again."
LangString EarlierUninstallerChanged ${LANG_GERMAN} "$\"$1$\" ist nicht das Deinstallationsprogramm, das das Setup \
    dort ablegte: Es wurde seitdem geändert oder ersetzt, und das Setup startet es nicht.$\r$\nDas Setup ändert \
    nichts. Installieren Sie ${APP} erneut nach $\"$EarlierFolder$\" oder löschen Sie diesen Ordner, dann starten Sie \
    das Setup erneut."
LangString EarlierUninstallerChanged ${LANG_FRENCH} "$\"$1$\" n'est pas le programme de désinstallation que \
    l'installation y a mis : il a été modifié ou remplacé depuis, et l'installation ne le lance pas.$\r$\n\
    L'installation ne change rien. Réinstallez ${APP} dans $\"$EarlierFolder$\", ou supprimez ce dossier, puis \
    relancez l'installation."
LangString EarlierUninstallerChanged ${LANG_RUSSIAN} "$\"$1$\" — не та программа удаления, которую туда поместила \
    установка: с тех пор она изменена или заменена, и установка её не запускает.$\r$\nУстановка ничего не меняет. \
    Установите ${APP} заново в $\"$EarlierFolder$\" или удалите эту папку и запустите установку снова."
LangString EarlierUninstallerLinked ${LANG_ENGLISH} "$\"$1$\" has more than one name (a hard link): Setup runs \
    an earlier uninstaller only while it has the one name Setup gave it, so that nobody can change it through \
    another.$\r$\nSetup changes nothing. Reinstall ${APP} into $\"$EarlierFolder$\", or delete that folder, then run \
    Setup again."
LangString EarlierUninstallerLinked ${LANG_GERMAN} "$\"$1$\" hat mehr als einen Namen (eine feste Verknüpfung): \
    Das Setup startet ein früheres Deinstallationsprogramm nur, solange es allein den Namen hat, den das Setup ihm \
    gab, damit niemand es über einen anderen ändern kann.$\r$\nDas Setup ändert nichts. Installieren Sie ${APP} \
    erneut nach $\"$EarlierFolder$\" oder löschen Sie diesen Ordner, dann starten Sie das Setup erneut."
LangString EarlierUninstallerLinked ${LANG_FRENCH} "$\"$1$\" a plus d'un nom (un lien physique) : l'installation \
    ne lance un ancien programme de désinstallation que tant qu'il n'a que le nom qu'elle lui a donné, pour que \
    personne ne puisse le modifier par un autre.$\r$\nL'installation ne change rien. Réinstallez ${APP} dans \
    $\"$EarlierFolder$\", ou supprimez ce dossier, puis relancez l'installation."
LangString EarlierUninstallerLinked ${LANG_RUSSIAN} "У $\"$1$\" больше одного имени (жёсткая ссылка): установка \
    запускает прежнюю программу удаления, только пока у неё одно имя, данное ей установкой, чтобы никто не мог \
    изменить её через другое.$\r$\nУстановка ничего не меняет. Установите ${APP} заново в $\"$EarlierFolder$\" \
    или удалите эту папку и запустите установку снова."
LangString CheckedCopyFailed ${LANG_ENGLISH} "Setup runs the uninstaller $\"$1$\" only as a copy it made and \
    checked in a folder that only administrators can change (in $\"${PRIVATE_PARENT}$\"), and that copy could not \
    be made, checked or started as checked; the uninstaller itself is as Setup put it.$\r$\nSetup changes nothing. \
    Run Setup again; if this stays, remove ${APP} from $\"$EarlierFolder$\" first (Windows' list of programs)."
LangString CheckedCopyFailed ${LANG_GERMAN} "Das Setup startet das Deinstallationsprogramm $\"$1$\" nur als \
    Kopie, die es in einem Ordner anlegte und prüfte, den nur Administratoren ändern können (in \
    $\"${PRIVATE_PARENT}$\"), und diese Kopie konnte nicht angelegt, geprüft oder wie geprüft gestartet werden; das \
    Deinstallationsprogramm selbst ist so, wie das Setup es ablegte.$\r$\nDas Setup ändert nichts. Starten Sie das \
    Setup erneut; bleibt es dabei, entfernen Sie ${APP} zuerst aus $\"$EarlierFolder$\" (über die Programmliste \
    von Windows)."
LangString CheckedCopyFailed ${LANG_FRENCH} "L'installation ne lance le programme de désinstallation \
    $\"$1$\" que sous forme d'une copie qu'elle a faite et vérifiée dans un dossier que seuls les administrateurs \
    peuvent modifier (dans $\"${PRIVATE_PARENT}$\"), et cette copie n'a pas pu être faite, vérifiée ou lancée telle \
    que vérifiée ; le programme de désinstallation lui-même est tel que l'installation l'a mis.$\r$\n\
    L'installation ne change rien. Relancez l'installation ; si cela persiste, désinstallez d'abord ${APP} de \
    $\"$EarlierFolder$\" (liste des programmes de Windows)."
LangString CheckedCopyFailed ${LANG_RUSSIAN} "Установка запускает программу удаления $\"$1$\" только как копию, \
    сделанную и проверенную ею в папке, которую могут менять лишь администраторы (в $\"${PRIVATE_PARENT}$\"), а эту \
    копию не удалось сделать, проверить или запустить такой, какой она была проверена; сама программа удаления \
    такая, какой её поместила установка.$\r$\nУстановка ничего не меняет. Запустите установку снова; если это \
    повторится, сначала удалите ${APP} из $\"$EarlierFolder$\" (список программ Windows)."
LangString QuitSetup ${LANG_ENGLISH} "Quit ${APP} Setup?"
LangString QuitSetup ${LANG_GERMAN} "Das Setup von ${APP} beenden?"
LangString QuitSetup ${LANG_FRENCH} "Quitter l'installation de ${APP} ?"
LangString QuitSetup ${LANG_RUSSIAN} "Прервать установку ${APP}?"

; The uninstaller's refusals
!define EARLY_UnRecordDamaged_en "The record of what Setup installed in $\"$INSTDIR$\" is damaged or missing: this \
    uninstaller removed nothing, so that no file of yours goes with ours.$\r$\n${ADVICE_RecordDamaged_en} That install \
    can then be removed whole."
!define EARLY_FolderChanged_en "$\"$1$\" is no longer the folder ${APP} was installed into (it is now a link or \
    another folder): this uninstaller removes nothing."
LangString UninstallSkipped ${LANG_ENGLISH} "Left alone, not among what Setup puts:"
LangString UninstallUnreadable ${LANG_ENGLISH} "Left alone, an entry of the record that can't be read:"
!define EARLY_UnRecordDamaged_de "Die Aufzeichnung dessen, was das Setup in $\"$INSTDIR$\" installiert hat, ist \
    beschädigt oder fehlt: Dieses Deinstallationsprogramm hat nichts entfernt, damit keine Ihrer Dateien mit den \
    unseren verschwindet.$\r$\n${ADVICE_RecordDamaged_de} Danach lässt sich diese Installation vollständig \
    entfernen."
!define EARLY_FolderChanged_de "$\"$1$\" ist nicht mehr der Ordner, in den ${APP} installiert wurde (er ist jetzt \
    eine Verknüpfung oder ein anderer Ordner): Dieses Deinstallationsprogramm entfernt nichts."
LangString UninstallSkipped ${LANG_GERMAN} "Unberührt, nicht unter dem, was das Setup ablegt:"
LangString UninstallUnreadable ${LANG_GERMAN} "Unberührt, ein nicht lesbarer Eintrag der Aufzeichnung:"
!define EARLY_UnRecordDamaged_fr "L'inventaire de ce que l'installation a mis dans $\"$INSTDIR$\" est endommagé ou \
    absent : ce programme de désinstallation n'a rien enlevé, pour qu'aucun de vos fichiers ne parte avec les \
    nôtres.$\r$\n${ADVICE_RecordDamaged_fr} Cette installation peut ensuite être enlevée entièrement."
!define EARLY_FolderChanged_fr "$\"$1$\" n'est plus le dossier où ${APP} a été installé (c'est maintenant un lien ou \
    un autre dossier) : ce programme de désinstallation n'enlève rien."
LangString UninstallSkipped ${LANG_FRENCH} "Laissé tel quel, hors de ce que l'installation met :"
LangString UninstallUnreadable ${LANG_FRENCH} "Laissée telle quelle, une entrée illisible de l'inventaire :"
!define EARLY_UnRecordDamaged_ru "Запись о том, что установка поместила в $\"$INSTDIR$\", повреждена или отсутствует: \
    программа удаления ничего не удалила, чтобы вместе с нашими файлами не пропали ваши.$\r$\n\
    ${ADVICE_RecordDamaged_ru} После этого установку можно удалить полностью."
!define EARLY_FolderChanged_ru "$\"$1$\" больше не та папка, в которую был установлен ${APP} (теперь это ссылка или \
    другая папка): программа удаления ничего не удаляет."
LangString UninstallSkipped ${LANG_RUSSIAN} "Не тронуто, не из того, что ставит установка:"
LangString UninstallUnreadable ${LANG_RUSSIAN} "Не тронута нечитаемая запись:"
; One Setup or uninstall at a time (SetupLock.nsh): another uninstall running, the uninstaller's words; an uninstall
; running, Setup's (the lock, or an earlier uninstaller's code 10); Setup running, the uninstaller's; the lock held by
; another program ($1: Windows' error). The launcher started again once the install is gone: what it left awaiting the
; restart ($INSTDIR the launcher's folder; news, not a refusal), or no install at all.
!define EARLY_AnotherUninstall_en "${APP} is being removed already: another uninstall is running, and this one \
    removes nothing. Let that one finish."
!define EARLY_AnotherUninstall_de "${APP} wird bereits entfernt: Eine andere Deinstallation läuft, diese hier \
    entfernt nichts. Warten Sie, bis die andere abgeschlossen ist."
!define EARLY_AnotherUninstall_fr "Une autre désinstallation de ${APP} est déjà en cours : celle-ci ne supprime \
    rien. Laissez la première se terminer."
!define EARLY_AnotherUninstall_ru "${APP} уже удаляется: запущено другое удаление, и эта программа удаления ничего \
    не удаляет. Дождитесь окончания того удаления."
!define EARLY_UninstallRunning_en "${APP} is being removed: its uninstall is running, and Setup changes nothing. Let \
    the uninstall finish, then run Setup again."
!define EARLY_UninstallRunning_de "${APP} wird gerade entfernt: Die Deinstallation läuft, und das Setup ändert \
    nichts. Warten Sie, bis sie abgeschlossen ist, und starten Sie das Setup dann erneut."
!define EARLY_UninstallRunning_fr "${APP} est en train d'être désinstallé : l'installation ne change rien. Laissez \
    la désinstallation se terminer, puis relancez l'installation."
!define EARLY_UninstallRunning_ru "${APP} сейчас удаляется, поэтому установка ничего не меняет. Дождитесь окончания \
    удаления и запустите установку снова."
!define EARLY_SetupRunning_en "${APP} Setup is running, and this uninstall removes nothing. Let Setup finish, then \
    remove ${APP}."
!define EARLY_SetupRunning_de "Das Setup von ${APP} läuft, und diese Deinstallation entfernt nichts. Warten Sie, bis \
    das Setup abgeschlossen ist, und entfernen Sie ${APP} dann."
!define EARLY_SetupRunning_fr "L'installation de ${APP} est en cours : cette désinstallation ne supprime rien. \
    Laissez l'installation se terminer, puis désinstallez ${APP}."
!define EARLY_SetupRunning_ru "Идёт установка ${APP}, поэтому программа удаления ничего не удаляет. Дождитесь \
    окончания установки, затем удалите ${APP}."
!define EARLY_LockHeld_en "Another program holds $\"${LOCK_FILE}$\" (Windows' error $1): Setup and the uninstaller \
    of ${APP} keep that file open so that only one of them runs at a time. Nothing was changed. Close that program, \
    then try again."
!define EARLY_LockHeld_de "Ein anderes Programm belegt $\"${LOCK_FILE}$\" (Windows-Fehler $1): Das Setup und die \
    Deinstallation von ${APP} halten diese Datei geöffnet, damit immer nur eines von beiden läuft. Es wurde nichts \
    geändert. Schließen Sie dieses Programm und versuchen Sie es dann erneut."
!define EARLY_LockHeld_fr "Un autre programme occupe $\"${LOCK_FILE}$\" (erreur Windows $1) : l'installation et la \
    désinstallation de ${APP} gardent ce fichier ouvert pour ne jamais s'exécuter en même temps. Rien n'a été \
    modifié. Fermez ce programme, puis réessayez."
!define EARLY_LockHeld_ru "Файл $\"${LOCK_FILE}$\" занят другой программой (ошибка Windows $1): установка и \
    удаление ${APP} держат его открытым, чтобы не работать одновременно. Ничего не изменено. Закройте эту программу \
    и повторите попытку."
!define EARLY_RemovedAwaitingRestart_en "${APP} has been removed; only this uninstaller is left in \
    $\"$INSTDIR$\". Windows deletes it at the next restart, and the folder too unless it holds files of yours."
!define EARLY_RemovedAwaitingRestart_de "${APP} wurde entfernt; in $\"$INSTDIR$\" ist nur noch dieses \
    Deinstallationsprogramm übrig. Windows löscht es beim nächsten Neustart, den Ordner ebenfalls, sofern er keine \
    Dateien von Ihnen enthält."
!define EARLY_RemovedAwaitingRestart_fr "${APP} a été désinstallé ; il ne reste que ce programme de désinstallation \
    dans $\"$INSTDIR$\". Windows le supprimera au prochain redémarrage, ainsi que le dossier s'il ne contient aucun \
    de vos fichiers."
!define EARLY_RemovedAwaitingRestart_ru "${APP} удалён; в $\"$INSTDIR$\" осталась только эта программа удаления. \
    Windows удалит её при следующей перезагрузке, а вместе с ней и папку, если в ней нет ваших файлов."
!define EARLY_NotInstalled_en "${APP} is not installed: this uninstaller has nothing to remove."
!define EARLY_NotInstalled_de "${APP} ist nicht installiert: Dieses Deinstallationsprogramm hat nichts zu entfernen."
!define EARLY_NotInstalled_fr "${APP} n'est pas installé : ce programme de désinstallation n'a rien à enlever."
!define EARLY_NotInstalled_ru "${APP} не установлен: этой программе удаления нечего удалять."
!define BUTTON_OK_en "OK"
!define BUTTON_Yes_en "&Yes"
!define BUTTON_No_en "&No"
!define BUTTON_Retry_en "&Retry"
!define BUTTON_Cancel_en "Cancel"
!define BUTTON_OK_de "OK"
!define BUTTON_Yes_de "&Ja"
!define BUTTON_No_de "&Nein"
!define BUTTON_Retry_de "&Wiederholen"
!define BUTTON_Cancel_de "Abbrechen"
!define BUTTON_OK_fr "OK"
!define BUTTON_Yes_fr "&Oui"
!define BUTTON_No_fr "&Non"
!define BUTTON_Retry_fr "&Réessayer"
!define BUTTON_Cancel_fr "Annuler"
!define BUTTON_OK_ru "ОК"
!define BUTTON_Yes_ru "&Да"
!define BUTTON_No_ru "&Нет"
!define BUTTON_Retry_ru "&Повторить"
!define BUTTON_Cancel_ru "Отмена"
LangString UninstallAbort ${LANG_ENGLISH} "Are you sure you want to quit ${APP} Uninstall?"
LangString UninstallAbort ${LANG_GERMAN} "Sind Sie sicher, dass Sie die Deinstallation von ${APP} abbrechen möchten?"
LangString UninstallAbort ${LANG_FRENCH} "Êtes-vous sûr de vouloir quitter la désinstallation de ${APP} ?"
LangString UninstallAbort ${LANG_RUSSIAN} "Вы действительно хотите отменить удаление ${APP}?"

; The owner and permissions of a folder that takes the programs ($1 the folder, $2 Windows' error code).
LangString FolderNoPermissions ${LANG_ENGLISH} "$\"$1$\" is on a drive that keeps no permissions (FAT or exFAT): \
    any user could change the programs every user runs. Choose a folder on an NTFS drive."
LangString FolderNoPermissions ${LANG_GERMAN} "$\"$1$\" liegt auf einem Laufwerk ohne Berechtigungen (FAT oder \
    exFAT): Jeder Benutzer könnte die Programme ändern, die alle Benutzer starten. Wählen Sie einen Ordner auf einem \
    NTFS-Laufwerk."
LangString FolderNoPermissions ${LANG_FRENCH} "$\"$1$\" est sur un lecteur sans autorisations (FAT ou exFAT) : \
    tout utilisateur pourrait modifier les programmes que tous les utilisateurs lancent. Choisissez un dossier sur un \
    lecteur NTFS."
LangString FolderNoPermissions ${LANG_RUSSIAN} "$\"$1$\" находится на диске без разрешений (FAT или exFAT): любой \
    пользователь мог бы изменить программы, которые запускают все пользователи. Выберите папку на диске NTFS."
LangString FolderNotLocked ${LANG_ENGLISH} "Setup could not make the Administrators group the owner of $\"$1$\" and \
    give it the permissions of Program Files (Windows' error $2): its owner could change the programs. Setup \
    changed nothing; choose another folder."
LangString FolderNotLocked ${LANG_GERMAN} "Das Setup konnte die Gruppe Administratoren nicht zum Besitzer von \
    $\"$1$\" machen und ihm nicht die Berechtigungen von Program Files geben (Windows-Fehler $2): Sein Besitzer \
    könnte die Programme ändern. Das Setup hat nichts geändert; wählen Sie einen anderen Ordner."
LangString FolderNotLocked ${LANG_FRENCH} "L'installation n'a pas pu donner au groupe Administrateurs la propriété \
    de $\"$1$\" ni les autorisations de Program Files (erreur Windows $2) : son propriétaire pourrait modifier les \
    programmes. L'installation n'a rien changé ; choisissez un autre dossier."
LangString FolderNotLocked ${LANG_RUSSIAN} "Установке не удалось сделать группу «Администраторы» владельцем \
    $\"$1$\" и дать папке разрешения Program Files (ошибка Windows $2): её владелец мог бы изменить программы. \
    Установка ничего не изменила; выберите другую папку."
