// Reading and writing the configuration keys through a profile (INI) file interface, so that
// the same code runs over the Windows profile functions and over a test's own store.
#pragma once

struct ProfileAccess {
  // Copies the key's value into buffer (at most size - 1 characters) and returns its length;
  // 0 when the key is missing or empty.
  int (*Read)(void* file, const char* section, const char* key, char* buffer, int size);
  void (*Write)(void* file, const char* section, const char* key, const char* value);
  void* File;
};

// Reads every key of the table into gConfig and the settings beside it; a missing key, or one
// whose text holds no number, keeps the current value.
void LoadConfigurationKeys(const ProfileAccess& access);
// Writes every key of the table, in the table's order.
void SaveConfigurationKeys(const ProfileAccess& access);
