// Another name for a local drive: a share that the system makes of every drive ("\\host\C$")
// and of the Windows folder ("\\host\ADMIN$"), on any host (the local one has many names), or
// the redirector's own form ("\\;LanmanRedirector\host\share"). Through one of them a path names
// a system folder in a spelling that no comparison with the system's folders recognises, so
// neither the installer (as its install folder) nor the uninstaller (in a record) takes one.
#pragma once

// True when path (either separator; a "\\?\UNC\" or "\\.\UNC\" prefix read through) is of one of
// those forms. Trailing dots and spaces of the share's name are ignored, as the system drops them.
bool IsShareAlias(const char* path);
