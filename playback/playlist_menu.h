// The playlist entries of the Play menu.
#pragma once

// Replaces the items of the "Play playlist entry" submenu by the entries of [Playlist] file;
// the number of items made.
int FillPlaylistMenu();
// Deletes the playlist entry items 300, 301, ... from the last submenu of the Play menu.
void ClearPlaylistMenu();
