#pragma once
// Moving the save record in and out of a browser page: the page downloads the record as the
// JSON file the desktop's --export-save writes, or asks the player for such a file and
// imports it. Browsers open a file picker or start a download only inside a player's gesture,
// so the game asks the page in the frame that handles the press. The desktop has its command
// line for this instead: there the page is absent and asking does nothing.
namespace fc {

enum class SaveTransfer { Export, Import };

/// True where a page is there to do the transfer (the browser build).
bool pageSaveTransferAvailable();
/// Asks the page to export or import the record; nothing where there is no page.
void askPageForSaveTransfer(SaveTransfer transfer);

}  // namespace fc
