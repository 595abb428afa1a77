#pragma once
// The title screen's data reload, after the player changed the text
// language: the language record takes the option, and the game texts and
// the database are read again in that language.
//
// Stand-in until the title screens are built: of the reload's work only the
// texts and the database are redone (no backdrop, effect, texture, save-data
// or font packs).

// Applies the text-language option (option 0) to the language record,
// queues sync mode 0 in ring 1, reads the game texts of the language, then
// queues in ring 1 the language's database archive pack, the database load
// program and the pack's removal from the archive registry.
void ReloadStartupData();
