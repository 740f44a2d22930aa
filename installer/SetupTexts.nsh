; Setup's and the uninstaller's own texts in the four languages the programs speak; NSIS's language files give the
; rest of the pages. Variables in a text are filled in where it is shown.

; ---- English ----
LangString NotAdmin ${LANG_ENGLISH} "${APP} Setup needs administrative rights: start it again and allow it to make \
    changes (or run it as an administrator)."
LangString UnNotAdmin ${LANG_ENGLISH} "Removing ${APP} needs administrative rights."
LangString AnotherSetup ${LANG_ENGLISH} "${APP} Setup is running already: finish it first."
LangString UnknownLanguage ${LANG_ENGLISH} "Unknown language $\"$4$\": choose en, de, fr or ru."
LangString UnknownSwitch ${LANG_ENGLISH} "Unknown switch $\"$0$\"."
LangString BadChoice ${LANG_ENGLISH} "$\"$0$\": a choice is on with =1, =on, =true or =yes and off with =0, =off, \
    =false or =no."
LangString Downgrade ${LANG_ENGLISH} "${APP} $EarlierVersion is installed, newer than this Setup's ${VERSION}.$\r$\n\
    Replace it with the older version?"
LangString ProgramsRunning ${LANG_ENGLISH} "${APP} is running (the screensaver, the animated wallpaper or its \
    settings).$\r$\n$\r$\nClose it (the wallpaper: its icon in the notification area, Exit), then choose Retry."
LangString FolderIntro ${LANG_ENGLISH} "Setup installs ${APP} into the folder below: a new or empty one, or the one \
    it is installed in. To install it elsewhere, type another folder or choose Browse."
LangString FolderRefused ${LANG_ENGLISH} "Setup can't install into $\"$INSTDIR$\".$\r$\n$0$\r$\nChoose another folder."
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

; ---- Deutsch ----
LangString NotAdmin ${LANG_GERMAN} "Das Setup von ${APP} braucht Administratorrechte: Starten Sie es erneut und \
    erlauben Sie ihm, Änderungen vorzunehmen (oder führen Sie es als Administrator aus)."
LangString UnNotAdmin ${LANG_GERMAN} "Zum Entfernen von ${APP} sind Administratorrechte nötig."
LangString AnotherSetup ${LANG_GERMAN} "Das Setup von ${APP} läuft bereits: Beenden Sie es zuerst."
LangString UnknownLanguage ${LANG_GERMAN} "Unbekannte Sprache $\"$4$\": Wählen Sie en, de, fr oder ru."
LangString UnknownSwitch ${LANG_GERMAN} "Unbekannter Schalter $\"$0$\"."
LangString BadChoice ${LANG_GERMAN} "$\"$0$\": Eine Auswahl wird mit =1, =on, =true oder =yes ein- und mit =0, =off, \
    =false oder =no ausgeschaltet."
LangString Downgrade ${LANG_GERMAN} "${APP} $EarlierVersion ist installiert und neuer als die Version ${VERSION} \
    dieses Setups.$\r$\nDurch die ältere Version ersetzen?"
LangString ProgramsRunning ${LANG_GERMAN} "${APP} läuft (der Bildschirmschoner, der animierte Hintergrund oder \
    seine Einstellungen).$\r$\n$\r$\nBeenden Sie es (den Hintergrund: sein Symbol im Infobereich, Beenden) und \
    wählen Sie dann Wiederholen."
LangString FolderIntro ${LANG_GERMAN} "Das Setup installiert ${APP} in den Ordner unten: einen neuen oder leeren \
    oder den, in dem es installiert ist. Für einen anderen Ordner geben Sie ihn ein oder wählen Sie Durchsuchen."
LangString FolderRefused ${LANG_GERMAN} "Das Setup kann nicht in $\"$INSTDIR$\" installieren.$\r$\n$0$\r$\n\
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
    Deinstallationsprogramm konnte es nicht entfernen.$\r$\nEntfernen Sie es zuerst (Windows' Liste der Programme) \
    oder installieren Sie in diesen Ordner."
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

; ---- Français ----
LangString NotAdmin ${LANG_FRENCH} "L'installation de ${APP} demande les droits d'administrateur : relancez-la et \
    autorisez-la à apporter des modifications (ou exécutez-la en tant qu'administrateur)."
LangString UnNotAdmin ${LANG_FRENCH} "La suppression de ${APP} demande les droits d'administrateur."
LangString AnotherSetup ${LANG_FRENCH} "L'installation de ${APP} est déjà en cours : terminez-la d'abord."
LangString UnknownLanguage ${LANG_FRENCH} "Langue inconnue $\"$4$\" : choisissez en, de, fr ou ru."
LangString UnknownSwitch ${LANG_FRENCH} "Option inconnue $\"$0$\"."
LangString BadChoice ${LANG_FRENCH} "$\"$0$\" : un choix s'active avec =1, =on, =true ou =yes et se désactive avec \
    =0, =off, =false ou =no."
LangString Downgrade ${LANG_FRENCH} "${APP} $EarlierVersion est installé, plus récent que la version ${VERSION} de \
    cette installation.$\r$\nLe remplacer par la version plus ancienne ?"
LangString ProgramsRunning ${LANG_FRENCH} "${APP} est en cours d'exécution (l'économiseur d'écran, le fond d'écran \
    animé ou ses paramètres).$\r$\n$\r$\nFermez-le (le fond d'écran : son icône dans la zone de notification, \
    Quitter), puis choisissez Réessayer."
LangString FolderIntro ${LANG_FRENCH} "L'installation place ${APP} dans le dossier ci-dessous : un dossier nouveau \
    ou vide, ou celui où il est installé. Pour un autre dossier, saisissez-le ou choisissez Parcourir."
LangString FolderRefused ${LANG_FRENCH} "Impossible d'installer dans $\"$INSTDIR$\".$\r$\n$0$\r$\n\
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

; ---- Русский ----
LangString NotAdmin ${LANG_RUSSIAN} "Установке ${APP} нужны права администратора: запустите её снова и разрешите \
    ей вносить изменения (или запустите её от имени администратора)."
LangString UnNotAdmin ${LANG_RUSSIAN} "Для удаления ${APP} нужны права администратора."
LangString AnotherSetup ${LANG_RUSSIAN} "Установка ${APP} уже запущена: сначала завершите её."
LangString UnknownLanguage ${LANG_RUSSIAN} "Неизвестный язык $\"$4$\": выберите en, de, fr или ru."
LangString UnknownSwitch ${LANG_RUSSIAN} "Неизвестный ключ $\"$0$\"."
LangString BadChoice ${LANG_RUSSIAN} "$\"$0$\": выбор включается значениями =1, =on, =true или =yes и выключается \
    значениями =0, =off, =false или =no."
LangString Downgrade ${LANG_RUSSIAN} "Установлена версия ${APP} $EarlierVersion, более новая, чем версия ${VERSION} \
    этой установки.$\r$\nЗаменить её более старой версией?"
LangString ProgramsRunning ${LANG_RUSSIAN} "${APP} запущен (заставка, анимированные обои или их настройки).$\r$\n\
    $\r$\nЗакройте его (обои: значок в области уведомлений, Выход) и нажмите «Повтор»."
LangString FolderIntro ${LANG_RUSSIAN} "${APP} будет установлен в папку ниже: новую или пустую либо ту, в которой \
    он уже установлен. Чтобы выбрать другую, введите её имя или нажмите «Обзор»."
LangString FolderRefused ${LANG_RUSSIAN} "Установка в $\"$INSTDIR$\" невозможна.$\r$\n$0$\r$\nВыберите другую папку."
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
