#pragma once
// The interface drawing sits below the loading side, so the game hands it
// what the loading side holds: the part rows of the PC tables, the resource
// registry's textures, the class rows of the database, the message texts and
// the font manager. Main thread only.

#include <cstdint>

// Installs the texture, class and text sources and the font, and binds the
// part rows the PC tables hold now. Needs the resource registry, the font
// manager and the PC table set made first.
void gInstallInterfaceHooks();
// Binds the part rows of the PC tables again. The rows move whenever the
// database program binds a new "TextureInfo.dat", at start-up and at every
// title reload, so its last step calls this.
void gBindInterfaceParts();
// Withdraws everything installed, before the managers are deleted.
void gRemoveInterfaceHooks();

// The database program's last step as the game runs it: the part rows
// rebound, then the encyclopedia rebuilt and the survival run reset (its
// mode names come from the texts).
void gAfterDatabaseTables(int32_t clearCounters);
