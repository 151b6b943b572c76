#pragma once

// The old program ran on a Spanish system: every button, dialog and context
// menu that comes from the toolkit spoke Spanish there. Qt's own Spanish
// catalogue (Debian's qt6-translations-l10n, in Qt's translations folder)
// gives the same here, whatever the user's locale. Call once, after the
// application object exists and before any window is built. Returns false
// when the catalogue is not installed: the toolkit's texts then stay English.
bool InstallSpanishTranslations();
