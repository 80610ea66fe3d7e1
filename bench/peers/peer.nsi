; The peer installer of bench/peers/peer_bench, made by makensis from the same payload folder as
; ours: every file of PAYLOAD, its folders included, into the install folder; each file packed
; alone with zlib (not solid); no file times kept (ours sets none either); no uninstaller.
; Defines (makensis -D...): PAYLOAD (a folder), OUTFILE, TARGET (x86-unicode or amd64-unicode),
; and QUIET for the silent installer; without QUIET the installer shows its modern-interface
; pages, from the welcome page on (the first-page case).
Unicode true
Target ${TARGET}
SetCompressor zlib
SetDateSave off
RequestExecutionLevel user
Name "Bench"
OutFile "${OUTFILE}"
InstallDir "C:\bench\app"

!ifdef QUIET
  SilentInstall silent
!else
  !include MUI2.nsh
  ; The welcome page is found by this title (bench/first_page_bench.cpp).
  !define MUI_WELCOMEPAGE_TITLE "Welcome to Bench Setup"
  !insertmacro MUI_PAGE_WELCOME
  !insertmacro MUI_PAGE_DIRECTORY
  !insertmacro MUI_PAGE_INSTFILES
  !insertmacro MUI_PAGE_FINISH
  !insertmacro MUI_LANGUAGE "English"
!endif

Section
  SetOutPath "$INSTDIR"
  File /r "${PAYLOAD}/*"
SectionEnd
