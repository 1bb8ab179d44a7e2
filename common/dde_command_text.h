// The text of a user-defined DDE command of the control outputs, "service;topic;item;data",
// split into its fields. Platform-free; common/dde_client.h sends it.
#pragma once

constexpr int DDE_COMMAND_NAME_SIZE = 64;    // service, topic and item: 63 characters
constexpr int DDE_COMMAND_DATA_SIZE = 1024;  // data: 1023 characters

struct DdeCommandFields {
  char Service[DDE_COMMAND_NAME_SIZE];
  char Topic[DDE_COMMAND_NAME_SIZE];
  char Item[DDE_COMMAND_NAME_SIZE];
  char Data[DDE_COMMAND_DATA_SIZE];
};

// Splits at ";": missing fields are empty, longer ones are cut, fields behind the fourth are
// ignored; each field loses its leading and trailing blanks.
void SplitDdeCommand(const char* text, DdeCommandFields* fields);

// The data a transaction carries: "." for an empty field.
const char* DdeTransactionData(const char* data);
