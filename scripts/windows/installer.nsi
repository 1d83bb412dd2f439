; The Windows installer of Tabrix (made by scripts/windows/build.sh, which
; defines VERSION, OUTFILE, FILES, UNFILES, SIZE_KB and ICON).
; Installs into Program Files, adds a Start menu entry, an uninstaller and
; the Add/Remove Programs entry, and offers Tabrix in "Open with" for .xls
; files. Both the installer and the uninstaller run silently with /S, as the
; updater's hand-over starts them.
Unicode true
; The 64-bit stub: a 32-bit one would need 32-bit Windows DLLs, and the
; programs are 64-bit anyway.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tabrix"
!define APP_KEY "Software\Classes\Applications\tabrix.exe"
!define PROGID "Tabrix.xls"

Name "Tabrix ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Tabrix"
InstallDirRegKey HKLM "Software\Tabrix" "InstallDir"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!include "MUI2.nsh"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tabrix.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "Tabrix"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "VEMA"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "Tabrix Setup"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "VEMA"

Function .onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Tabrix"
  !include "${FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Tabrix" "InstallDir" "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Tabrix.lnk" "$INSTDIR\tabrix.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tabrix"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "VEMA"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tabrix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}

  ; "Open with" for .xls: the application entry and a ProgID offered for the
  ; type, without taking the type's default program from anyone.
  WriteRegStr HKLM "${APP_KEY}" "FriendlyAppName" "Tabrix"
  WriteRegStr HKLM "${APP_KEY}\SupportedTypes" ".xls" ""
  WriteRegStr HKLM "${APP_KEY}\shell\open\command" "" '"$INSTDIR\tabrix.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\${PROGID}" "" "Excel 工作簿 (Tabrix)"
  WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\tabrix.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\tabrix.exe" "%1"'
  WriteRegStr HKLM "Software\Classes\.xls\OpenWithProgids" "${PROGID}" ""
SectionEnd

Section "Uninstall"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Tabrix.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Tabrix"
  DeleteRegKey HKLM "${APP_KEY}"
  DeleteRegKey HKLM "Software\Classes\${PROGID}"
  DeleteRegValue HKLM "Software\Classes\.xls\OpenWithProgids" "${PROGID}"
SectionEnd
