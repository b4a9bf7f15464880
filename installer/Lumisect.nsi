; The Lumisect installer: a per-machine install into the program files folder, with a Start
; menu shortcut, an entry in the list of installed programs and an uninstaller. tools/package
; builds it from a release build; everything it ships comes in as a define:
;
;   makensis -DVERSION=1.5 -DPROGRAM=Lumisect.exe -DCLI=lumisect-cli.exe -DEXAMPLE=example.txt
;            "-DGUIDE=User Guide.html" -DGUIDE_PICTURES=pictures.nsh -DICON=Lumisect.ico
;            -DOUTFILE=setup.exe Lumisect.nsi
;
; GUIDE_PICTURES defines the macros InstallGuidePictures and RemoveGuidePictures, which put
; the pictures of the guide into "User Guide pictures" and take them away.
;
; Unattended: "setup.exe /S [/D=C:\Folder]" installs, "Uninstall.exe /S [/RemoveSettings]"
; removes, keeping the program's settings unless /RemoveSettings is given.

; A 64-bit installer for the 64-bit program (Windows on x64, or wine64 without 32-bit wine).
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!include "${GUIDE_PICTURES}"

!define PRODUCT "Lumisect"
!define PUBLISHER "Lumisect"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumisect"
; Where the program keeps its settings (app/Settings.h).
!define SETTINGS_KEY "Software\Quillmere\Lumisect"
!define SETTINGS_PARENT_KEY "Software\Quillmere"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; The program is a 64-bit one: its folder and its registry view are the 64-bit ones.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Lumisect.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

; The uninstaller's one option: without the description box beside it, the list of
; components takes the page's width and shows "Remove Lumisect's settings" in full.
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP "Lumisect will be removed from your computer. Its settings are kept for a later install unless you tick the box."
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Sets ${_RESULT} to 1 when ${_FOLDER} is $INSTDIR or one of the folders it lies in, else
; to 0. File names compare without regard to case, as Windows compares them.
!macro IsInstallFolderOrAbove _FOLDER _RESULT
    Push $0
    Push $1
    StrCpy $1 "${_FOLDER}"
    StrLen $0 $1
    StrCpy $0 "$INSTDIR" $0
    ${If} $1 != ""
    ${AndIf} $0 == $1
        StrLen $0 $1
        StrCpy $0 "$INSTDIR" 1 $0 ; the character after the folder's name: none, or "\"
        ${If} $0 == ""
        ${OrIf} $0 == "\"
            StrCpy $1 1
        ${Else}
            StrCpy $1 0
        ${EndIf}
    ${Else}
        StrCpy $1 0
    ${EndIf}
    Exch $1 ; $1 as it was; the result on top, over $0 as it was
    Exch
    Pop $0
    Pop ${_RESULT}
!macroend

; Refuses to go on without administrator rights, which writing the program files folder and
; the machine's list of installed programs needs.
!macro RequireAdmin
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP|MB_OK "Administrator rights are needed to install or remove ${PRODUCT}." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

Function .onInit
    !insertmacro RequireAdmin
    SetShellVarContext all
    SetRegView 64
FunctionEnd

Section "${PRODUCT}" SecProgram
    SectionIn RO
    Call RecordFoldersCreated
    SetOutPath "$INSTDIR"
    File "/oname=Lumisect.exe" "${PROGRAM}"
    File "/oname=lumisect-cli.exe" "${CLI}"
    File "/oname=Example.txt" "${EXAMPLE}"
    File "/oname=User Guide.html" "${GUIDE}"
    !insertmacro InstallGuidePictures
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Lumisect.exe" "" \
        "$INSTDIR\Lumisect.exe" 0 SW_SHOWNORMAL "" "Plan how glass parts are cut from panes"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Lumisect.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0 ; in KB
SectionEnd

; Before the install folder is made: writes to the uninstall entry, as "CreatedFolder", the
; outermost folder of the install folder's path that did not exist, so that the uninstaller
; removes the folders this install made and no other. Nothing new on the way (an install over
; an earlier one, or into a folder the user made): the earlier install's record stays when it
; holds the install folder; an earlier install into this folder without a record made it.
Function RecordFoldersCreated
    StrCpy $0 "$INSTDIR"
    StrCpy $1 ""
    ${DoWhile} $0 != ""
        ${If} ${FileExists} "$0\*.*"
            ${Break}
        ${EndIf}
        StrCpy $1 $0
        ${GetParent} $0 $0
    ${Loop}
    ${If} $1 == ""
        ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
        !insertmacro IsInstallFolderOrAbove $1 $0
        ${If} $0 != 1
            ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
            ${If} $1 != "$INSTDIR"
                StrCpy $1 ""
            ${EndIf}
        ${EndIf}
    ${EndIf}
    ${If} $1 == ""
        DeleteRegValue HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    ${Else}
        WriteRegStr HKLM "${UNINSTALL_KEY}" "CreatedFolder" $1
    ${EndIf}
FunctionEnd

Section "-un.${PRODUCT}"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\Lumisect.exe"
    Delete "$INSTDIR\lumisect-cli.exe"
    Delete "$INSTDIR\Example.txt"
    Delete "$INSTDIR\User Guide.html"
    !insertmacro RemoveGuidePictures
    Delete "$INSTDIR\Uninstall.exe"
    ; The folders the install made, from the install folder outwards, each only if empty:
    ; whatever the user put there stays, and so does every folder that was there before.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "CreatedFolder"
    !insertmacro IsInstallFolderOrAbove $0 $1
    ${If} $1 == 1
        StrCpy $1 "$INSTDIR"
        ${Do}
            ClearErrors
            RMDir $1
            ${If} ${Errors}
            ${OrIf} $1 == $0
            ${OrIf} $1 == ""
                ${Break}
            ${EndIf}
            ${GetParent} $1 $1
        ${Loop}
    ${EndIf}
SectionEnd

Section /o "un.Remove Lumisect's settings" SecRemoveSettings
    ; The program falls back to the current user's key where it cannot write the machine's.
    DeleteRegKey HKLM "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKLM "${SETTINGS_PARENT_KEY}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "${SETTINGS_PARENT_KEY}"
SectionEnd

; Last: the entry in the list of installed programs goes when everything else has gone.
Section "-un.Uninstall entry"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; After the sections: it selects one by its index.
Function un.onInit
    !insertmacro RequireAdmin
    SetShellVarContext all
    SetRegView 64
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/RemoveSettings" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecRemoveSettings}
    ${EndIf}
FunctionEnd
