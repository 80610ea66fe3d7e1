#include "wizard/page_procedures.h"

#include "wizard/closing_page.h"
#include "wizard/confirmation_page.h"
#include "wizard/directory_page.h"
#include "wizard/end_page.h"
#include "wizard/information_page.h"
#include "wizard/licence_page.h"
#include "wizard/progress_page.h"
#include "wizard/welcome_page.h"

const DLGPROC PageProcedures[PageKindCount] = {
    WelcomePageProc,       // 0 welcome
    InformationPageProc,   // 1 information
    LicencePageProc,       // 2 licence
    DirectoryPageProc,     // 3 directory
    ConfirmationPageProc,  // 4 confirmation
    ProgressPageProc,      // 5 progress
    EndPageProc,           // 6 end
    nullptr,               // 7 to 9: no page
    nullptr,
    nullptr,
    ClosingPageProc,       // 10 closing
};
