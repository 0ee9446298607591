/*
 * Maps the settings sheet to and from a ProjectRecord. InitialSheetState fills a fresh SheetState
 * through the three Copy functions, turning numbers into edit text and zero or nonzero columns
 * into ticks. After the page checks have passed, ValuesToStore goes the other way, turning text
 * back into numbers and storing switched-off settings as 0 or empty. The two directions have to
 * agree on these meanings, or opening and saving a project would change its settings.
 */
#include "control/SheetState.h"

#include <charconv>

namespace {

void CopyFileTypes(const ProjectRecord& record, SheetState& state) {
    state.pictures = record.pictureFilter != 0;
    // Ticked only when there is a text to filter by: a ticked box with no text reads as a
    // filter that is not there. Either way no text is stored.
    state.pictureFilter = state.pictures && !record.pictureFilterText.empty();
    state.pictureFilterText = record.pictureFilterText;
    for (int row = 0; row < kSheetTypeRows; ++row) {
        state.typeTicked[row] = record.fileTypes[row].enabled != 0;
        state.extension[row] = record.fileTypes[row].extension;
        state.filterText[row] = record.fileTypes[row].filterText;
        // Ends true when at least one row is enabled; it relies on otherTypes starting as false in
        // the fresh SheetState.
        state.otherTypes = state.otherTypes || state.typeTicked[row];
    }
    state.maxTicked = record.maximumKb != 0;
    state.maxKb = std::to_string(record.maximumKb);
    state.minTicked = record.minimumKb != 0;
    state.minKb = std::to_string(record.minimumKb);
}

void CopyOptions(const ProjectRecord& record, SheetState& state) {
    state.maxDownloads = std::to_string(record.maxDownloads);
    state.depth = std::to_string(record.depth);
    state.username = record.username;
    state.password = record.password;
    state.linkScope = record.linkScope;
    state.existingFiles = record.existingFiles;
    state.restoreDirs = record.mirrorDirectories != 0;
    state.retryFailed = record.retryFailed != 0;
    state.makeDefault = false;
}

void CopyWebSettings(const ProjectRecord& record, SheetState& state) {
    state.responsivePictures = record.responsivePictures != 0;
    state.obeyRobots = record.obeyRobots != 0;
    state.hostConnections = std::to_string(record.hostConnections);
    state.hostDelayMs = std::to_string(record.hostDelayMs);
    state.cookies = record.cookies != 0;
    state.cookiesFile = record.cookiesFile;
}

// The value of a number edit that has passed its check; 0 for anything else.
int NumberOf(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not skip leading spaces, which CheckNumber accepts, so they are skipped
    // here. It stops at the first character after the digits, so " 25 " gives 25.
    while (first != last && *first == ' ')
        ++first;
    int value = 0;
    if (std::from_chars(first, last, value).ec != std::errc())
        return 0;
    return value;
}

}  // namespace

SheetState InitialSheetState(const ProjectRecord& defaults, bool editMode,
                             const std::string& dataDirectory) {
    SheetState state;
    if (editMode) {
        state.startUrl = defaults.startUrl;
        state.downloadDirectory = defaults.downloadDirectory;
        state.title = defaults.title;
        state.startUrlReadOnly = true;
    } else {
        state.startUrl = "http://";
        state.downloadDirectory = dataDirectory + "/files";
    }
    CopyFileTypes(defaults, state);
    CopyOptions(defaults, state);
    CopyWebSettings(defaults, state);
    return state;
}

ProjectRecord ValuesToStore(const SheetState& state) {
    ProjectRecord record;
    record.title = state.title;
    record.startUrl = state.startUrl;
    record.downloadDirectory = state.downloadDirectory;
    record.pictureFilter = state.pictures ? 1 : 0;
    // The text is dropped when its box is unticked; InitialSheetState ticks the box only for a
    // nonempty text, so the filter opens unticked again.
    record.pictureFilterText = state.pictureFilter ? state.pictureFilterText : std::string();
    // An unticked box stores 0, which CopyFileTypes reads back as unticked; a ticked box holding 0
    // also comes back unticked.
    record.maximumKb = state.maxTicked ? NumberOf(state.maxKb) : 0;
    record.minimumKb = state.minTicked ? NumberOf(state.minKb) : 0;
    for (int row = 0; row < kSheetTypeRows; ++row) {
        record.fileTypes[row].extension = state.extension[row];
        record.fileTypes[row].filterText = state.filterText[row];
        // The row's texts are stored anyway; only the enabled flag depends on these three
        // conditions. A ticked row with an empty extension is stored as disabled.
        const bool used =
            state.otherTypes && state.typeTicked[row] && !state.extension[row].empty();
        record.fileTypes[row].enabled = used ? 1 : 0;
    }
    // The sheet has rows 0 to 4 only, so index 5 of the record has no control and is switched off
    // here.
    record.fileTypes[5].enabled = 0;
    record.minimumWidth = 0;
    record.minimumHeight = 0;
    record.linkhead = 0;
    record.linktail = 1;
    record.filehead = 0;
    record.filetail = 0;
    // NumberOf gives 0 for text that is no number, which is outside the 1 to 200 allowed here, so
    // CheckOptionPage has to come first.
    record.maxDownloads = NumberOf(state.maxDownloads);
    record.depth = NumberOf(state.depth);
    record.username = state.username;
    record.password = state.password;
    record.linkScope = state.linkScope;
    record.existingFiles = state.existingFiles;
    record.mirrorDirectories = state.restoreDirs ? 1 : 0;
    record.retryFailed = state.retryFailed ? 1 : 0;
    record.responsivePictures = state.responsivePictures ? 1 : 0;
    record.obeyRobots = state.obeyRobots ? 1 : 0;
    record.hostConnections = NumberOf(state.hostConnections);
    record.hostDelayMs = NumberOf(state.hostDelayMs);
    record.cookies = state.cookies ? 1 : 0;
    record.cookiesFile = state.cookiesFile;
    return record;
}
