// Each rig's prefix has user folders of its own: a program started without a path.txt keeps its
// configuration and LOGs in Documents, which must not be shared with other rigs or the machine's
// home folder.
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/rig/rig_support.h"

namespace {

// Returns "" both for a file that can't be opened and for an empty one. Trailing CR and LF go, so
// the newline that readlink prints does not become part of the path.
std::string ReadTextFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return text;
  char block[1024];
  size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
  std::fclose(file);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// The Unix path with every link resolved (readlink -f outside Wine); "" when that fails.
std::string ResolvedUnixPath(const std::string& unixPath) {
  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  // The process ID and this count keep the result names of parallel processes and repeated calls
  // apart.
  static int count = 0;
  std::string result = std::string(temp) + "rig-resolved-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++count);
  std::string resultUnix = UnixPathOf(result);
  if (resultUnix.empty()) return "";
  // A leftover file of this name would end the wait below at once with an old answer.
  DeleteFileA(result.c_str());
  // readlink writes to a .tmp name and mv follows only on its success, so the awaited name never
  // shows a half-written path. If readlink fails, no file appears and the wait runs out.
  if (!RunUnixShell("readlink -f '" + unixPath + "' >'" + resultUnix + ".tmp' && mv '" + resultUnix + ".tmp' '" +
                        resultUnix + "'",
                    10000))
    return "";
  // RunUnixShell reports only that the shell was started, so the result file itself is the sign of
  // completion, for up to 20 s.
  ULONGLONG deadline = GetTickCount64() + 20000;
  while (GetFileAttributesA(result.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount64() < deadline) Sleep(20);
  std::string resolved = ReadTextFile(result);
  DeleteFileA(result.c_str());
  return resolved;
}

// The shell allocates the wide string, so it is freed here on both outcomes; CoTaskMemFree accepts
// null.
std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR wide = nullptr;
  std::string path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &wide))) {
    char narrow[MAX_PATH] = "";
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    path = narrow;
  }
  CoTaskMemFree(wide);
  return path;
}

// The create flag makes a missing folder, so a fresh prefix yields a path too; failure yields "".
std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path))) return "";
  return path;
}

struct UserFolder {
  const char* name;
  std::string path;
};

TEST(RigPrefix, UserFoldersLieInsideThePrefix) {
  const char* prefix = std::getenv("WINEPREFIX");
  ASSERT_TRUE(prefix && *prefix);
  std::string prefixResolved = ResolvedUnixPath(prefix);
  ASSERT_FALSE(prefixResolved.empty());
  // Downloads has no CSIDL number and so goes through its known folder ID.
  const UserFolder folders[] = {
      {"Documents", ShellFolder(CSIDL_PERSONAL)},  {"Desktop", ShellFolder(CSIDL_DESKTOPDIRECTORY)},
      {"Music", ShellFolder(CSIDL_MYMUSIC)},       {"Pictures", ShellFolder(CSIDL_MYPICTURES)},
      {"Videos", ShellFolder(CSIDL_MYVIDEO)},      {"Downloads", KnownFolder(FOLDERID_Downloads)},
  };
  for (const UserFolder& folder : folders) {
    SCOPED_TRACE(std::string(folder.name) + ": " + folder.path);
    ASSERT_FALSE(folder.path.empty());
    std::string unixPath = UnixPathOf(folder.path);
    ASSERT_FALSE(unixPath.empty());
    // rfind with position 0 tests for a start: with prefix /tmp/p, /tmp/p/drive_c passes, while
    // /tmp/p2 is kept out by the slash.
    EXPECT_EQ(unixPath.rfind(std::string(prefix) + "/", 0), 0u) << unixPath;
    std::string resolved = ResolvedUnixPath(unixPath);
    // The path as written can lie in the prefix and still be a link to a folder outside it; only
    // the resolved path shows that.
    EXPECT_EQ(resolved.rfind(prefixResolved + "/drive_c/users/", 0), 0u) << unixPath << " is " << resolved;
  }
}

TEST(RigPrefix, FileInDocumentsStaysOutOfHome) {
  // Wine gives a program the Unix home folder as WINEHOMEDIR ("\??\Z:\root"), not as HOME.
  const char* homeVariable = std::getenv("WINEHOMEDIR");
  ASSERT_TRUE(homeVariable && *homeVariable);
  std::string home = homeVariable;
  if (home.rfind("\\??\\", 0) == 0) home.erase(0, 4);
  std::string documents = ShellFolder(CSIDL_PERSONAL);
  ASSERT_FALSE(documents.empty());
  std::string name = "rig-own-documents-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount64()) + ".txt";
  std::string path = documents + "\\" + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(file) << path;
  std::fputs("rig\n", file);
  std::fclose(file);
  std::string inHome = home + "\\" + name;
  // Looked up while the file still exists in Documents; after the deletion it would be absent from
  // home even if both were one folder.
  DWORD attributes = GetFileAttributesA(inHome.c_str());
  DeleteFileA(path.c_str());
  EXPECT_EQ(attributes, INVALID_FILE_ATTRIBUTES) << path << " appeared as " << inHome;
}

}  // namespace
