// Resource ids shared by setup.rc and the code: the dialog templates, their controls and the
// icon. Plain defines, since the resource compiler reads this file too.
#pragma once

#define ResourceIcon 800

// Wizard frame inside a windowed background window; also the button bar and every page window.
#define TemplateChildDialog 112
// Wizard frame over a full-screen background.
#define TemplateFullScreenFrame 113
// Header pane and side pane, created hidden.
#define TemplatePane 132
// Restart dialog.
#define TemplateRestartDialog 131

// Controls of the restart dialog.
#define RestartButtonRestart 1
#define RestartButtonExit 2
#define RestartText 1000
