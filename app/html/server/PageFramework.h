// The pieces of every page of the web interface that need no server: the built-in
// style sheet, the head of a page without the device-management block, and the dotted
// version number inside a version text.
#pragma once

class QNThtmlGen;

extern const char* const pageStyleSheet;

// Starts a page (doctype, head with the unit name in the title and the style sheet).
void startHtmlPage(const char* title, QNThtmlGen& gen);
// The same with a refresh after seconds when it is 1 or more (no target URL).
void startRefreshPage(const char* title, QNThtmlGen& gen, int seconds);
// Writes the number of versionText (V1.9.20 and a date give 1.9.20) into out, which holds
// kVersionNumberBytes; only the first kVersionNumberBytes - 1 characters are read.
constexpr int kVersionNumberBytes = 256;
void versionNumberOf(const char* versionText, char* out);
// The page head of writePageHead: prefix is the doctype with what follows it.
void writeHeadOf(QNThtmlGen& gen, const char* prefix, const char* title, int refreshSeconds,
                 const char* refreshUrl);
