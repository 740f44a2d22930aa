; The install record's names, for Setup and the uninstaller alike: the uninstall entry's values Setup writes as its
; journal and the uninstaller reads, their states, and the record's keys beside the entry.

!define RECORD_FILES_KEY "${UNINSTALL_KEY}\Files"
!define RECORD_FOLDERS_KEY "${UNINSTALL_KEY}\Folders"
; The journal: "installing" while Setup puts the files, "installed" once it is done (an earlier version's record has
; none), "uninstalling" from the uninstaller's first removal on. Any state but "installed" is a half install.
!define RECORD_STATE "State"
!define STATE_INSTALLING "installing"
!define STATE_INSTALLED "installed"
!define STATE_UNINSTALLING "uninstalling"
; The "Files" value of a file Setup was putting, before its size and SHA-256 are known.
!define FILE_PENDING "pending"
!define RECORD_INSTALL_LOCATION "InstallLocation"
; The install folder's final path and identity as Setup found them, and the owner and access list an existing folder
; had before Setup (given back when the folder stays), and what Setup gave it ("pending" until it has it: Wine keeps
; no owners, its tests read them here).
!define RECORD_FINAL_PATH "FinalPath"
!define RECORD_FOLDER_IDENTITY "FolderIdentity"
!define RECORD_PRIOR_PERMISSIONS "PriorPermissions"
!define RECORD_PRIOR_OWNER "PriorOwner"
!define RECORD_GIVEN_PERMISSIONS "Permissions"
; Owner and permissions Setup is about to give a folder.
!define PERMISSIONS_PENDING "pending"
; Beside a "Folders" entry <n>: "<n>.Identity", the folder's identity when Setup made it (FinalPath's), and, made
; outside Program Files, "<n>.Permissions", the owner and access list Setup gave it (PERMISSIONS_PENDING before).
!define RECORD_IDENTITY_SUFFIX ".Identity"
!define RECORD_PERMISSIONS_SUFFIX ".Permissions"
