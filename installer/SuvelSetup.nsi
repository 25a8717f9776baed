; The Windows installer of Orlavi Suvel: the VST3 bundle, the standalone program and suvel-render, for
; every user of the machine, with an uninstaller in Windows' list of installed programs. Neither touches
; the user's library or settings in the application-data folder.
;
; Usage: makensis -DVERSION=x.y.z -DSTANDALONE=<exe> -DRENDER=<exe> -DVST3_BUNDLE=<folder> -DOUTPUT=<exe>
;                 [-DUNCOMPRESSED] SuvelSetup.nsi
; (the build's suvel_setup target runs it; see cmake/SuvelWindowsInstaller.cmake)

; A 64-bit installer: the program is for 64-bit Windows only, and Wine in a 64-bit prefix runs it without
; 32-bit support.
Target amd64-unicode
ManifestDPIAware true
!ifdef UNCOMPRESSED
    ; For the tests' own installers, made in a second where compression takes a minute.
    SetCompress off
!else
    ; The three programs share most of their code: with a dictionary larger than one of them, solid
    ; compression stores the shared part once (10 MB instead of 25 MB).
    SetCompressor /SOLID lzma
    SetCompressorDictSize 64
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!macro requireDefine name
    !ifndef ${name}
        !error "define ${name} (see the usage above)"
    !endif
!macroend
!insertmacro requireDefine VERSION
!insertmacro requireDefine STANDALONE
!insertmacro requireDefine RENDER
!insertmacro requireDefine VST3_BUNDLE
!insertmacro requireDefine OUTPUT

!define PRODUCT "Orlavi Suvel"
!define PUBLISHER "Orlavi"
; One fixed key, so that installing over any earlier version leaves a single entry.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrlaviSuvel"
!define BUNDLE_FOLDER "$COMMONFILES64\VST3\${PRODUCT}.vst3"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTPUT}"
RequestExecutionLevel admin
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
    ; An upgrade goes where the earlier version is.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
FunctionEnd

Section "Install"
    ; An earlier version is removed first by its own uninstaller, which knows its files; it runs in
    ; place (_?=) so that it ends before the new files go in.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
        RMDir "$0"
    ${EndIf}

    SetOutPath "$INSTDIR"
    File "/oname=${PRODUCT}.exe" "${STANDALONE}"
    File "/oname=suvel-render.exe" "${RENDER}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SetOutPath "${BUNDLE_FOLDER}"
    File /r "${VST3_BUNDLE}/*"

    SetOutPath "$INSTDIR"
    CreateShortcut "${SHORTCUT}" "$INSTDIR\${PRODUCT}.exe"

    ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
    ${GetSize} "${BUNDLE_FOLDER}" "/S=0K" $4 $2 $3
    IntOp $1 $1 + $4
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Only what the installer wrote: the folders go only when nothing else is left in them, and the
; bundle, which holds nothing of the user's, goes whole.
Section "Uninstall"
    Delete "${SHORTCUT}"
    RMDir /r "${BUNDLE_FOLDER}"
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\suvel-render.exe"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
