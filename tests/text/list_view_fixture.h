// A real window with report-view list views (and edits) as the tests' dialog.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/list_view_cells.h"
#include "tests/support/test_windows.h"

// Creates the parent window before each test and destroys it afterwards. Lists made by AddList are
// its children and go with it, so tests don't destroy them.
class ListViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list view class has to be registered before a WC_LISTVIEWA window can be created.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&controls));
    RegisterTestWindowClass("ListViewTestParent");
    window_ = CreateWindowExA(0, "ListViewTestParent", "lists", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  // A report-view list with the given column titles.
  HWND AddList(int id, std::initializer_list<const char*> titles, int height = 300) {
    // For a child window the menu argument carries the control id, by which code that knows just
    // the parent can find the list.
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 500, height, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    int index = 0;
    for (const char* title : titles) {
      LVCOLUMNA column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = 10;
      // The cast is needed because LVCOLUMNA also serves for reading titles back; inserting a
      // column doesn't write to the text.
      column.pszText = const_cast<char*>(title);
      SendMessageA(list, LVM_INSERTCOLUMNA, index++, reinterpret_cast<LPARAM>(&column));
    }
    return list;
  }

  HWND window_ = nullptr;
};
