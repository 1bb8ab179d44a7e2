// The weather log: one line of the selected values per sample, as TXT, CSV, HTML or XML, in
// the base directory. HTML and XML files end with their closing text after every line.
#include <cstdio>
#include <cstring>
#include <string>

#include "common/xml_text.h"
#include "engine/platform_hooks.h"
#include "field/weather_station.h"
#include "settings/configuration.h"
#include "settings/file_naming.h"

namespace {

const char HTML_HEAD[] =
    "<HTML><HEAD><TITLE>Quorvel-TOLVANE Call LOG File</TITLE></HEAD><BODY><TABLE BORDER=1 CELLSPACING=1 "
    "CELLPADDING=2>\r\n\r\n";
// Both closing texts must stay within the 32 bytes that EndsWithTail compares; this one has 22
// characters, the XML one 10. Changing one makes existing logs count as damaged.
const char HTML_TAIL[] = "</TABLE></BODY></HTML>";
const char XML_TAIL[] = "</weather>";

// An empty tail marks the text formats, whose lines are simply appended.
const char* Tail(int format) {
  if (format == WEATHER_LOG_HTML) return HTML_TAIL;
  if (format == WEATHER_LOG_XML) return XML_TAIL;
  return "";
}

const char* Extension(int format) {
  switch (format) {
    case WEATHER_LOG_HTML: return ".html";
    case WEATHER_LOG_XML: return ".xml";
    case WEATHER_LOG_CSV: return ".csv";
    default: return ".txt";
  }
}

// Reads the current setting each time, so a selection changed while a log is in use changes the
// columns of the lines that follow, not the heading already written.
bool Selected(int k) { return (static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherFieldBit(k)) != 0; }

// An XML element name may not hold a blank.
std::string XmlName(const char* name) {
  std::string out = name;
  for (char& c : out)
    if (c == ' ') c = '_';
  return out;
}

// HTML and XML lines carry the closing text with them, so each write leaves a complete document.
// With only the temperature selected, an XML line is
// <record><time>..</time><temperature>21.5</temperature></record></weather>.
std::string FormatLine(int format, const char* stamp, const char values[WEATHER_FIELD_COUNT][11]) {
  std::string line;
  if (format == WEATHER_LOG_HTML) {
    line = "<TR><TD>" + EscapeMarkupText(stamp) + "</TD>";
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k)
      if (Selected(k)) line += "<TD>" + EscapeMarkupText(values[k]) + "</TD>";
    return line + "</TR>" + HTML_TAIL;
  }
  if (format == WEATHER_LOG_XML) {
    line = "<record><time>" + EncodeXmlText(stamp) + "</time>";
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
      if (!Selected(k)) continue;
      const std::string name = XmlName(kWeatherLongNames[k]);
      line += "<" + name + ">" + EncodeXmlText(values[k]) + "</" + name + ">";
    }
    return line + "</record>" + XML_TAIL;
  }
  const char separator = format == WEATHER_LOG_CSV ? ';' : '\t';
  line = stamp;
  for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
    if (!Selected(k)) continue;
    line += separator;
    line += values[k];
  }
  return line + "\r\n";
}

// A file that exists but cannot be opened for reading counts as absent.
bool FileExists(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

// A file whose end is not the closing text it should have is moved aside ("weather damaged.xml",
// then " damaged 2" ..), so that nothing of it is overwritten.
bool MoveDamagedAside(const std::string& path) {
  // The path ends with the text from Extension, so a dot is always found and it is the one before
  // the extension.
  const size_t dot = path.rfind('.');
  const std::string stem = path.substr(0, dot), extension = path.substr(dot);
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = stem + " damaged" + (n > 1 ? " " + std::to_string(n) : std::string()) + extension;
    if (FileExists(aside)) continue;
    // The first free name gets the only attempt; if the rename fails, no further number is tried.
    return std::rename(path.c_str(), aside.c_str()) == 0;
  }
  return false;
}

// 0: the file ends with the tail (or is a text log); else what the end holds is not it.
bool EndsWithTail(FILE* file, const char* tail, long* size) {
  // True means the file can be continued, and size then holds its length, from which the write
  // position is worked out.
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  *size = std::ftell(file);
  const long length = static_cast<long>(std::strlen(tail));
  if (length == 0) return true;
  // A file shorter than the closing text, even an empty one, counts as damaged in HTML and XML.
  if (*size < length || std::fseek(file, *size - length, SEEK_SET) != 0) return false;
  char end[32] = {};
  return std::fread(end, 1, length, file) == static_cast<size_t>(length) && std::memcmp(end, tail, length) == 0;
}

}  // namespace

// Goes through the fields in the same order as FormatLine, so the headings stand above their
// values. For XML the buffer stays empty, as WriteWeatherLogLine begins those files with
// XmlDocumentStart.
void FormatWeatherLogHeader(int format, char* buffer, size_t size) {
  if (size) buffer[0] = '\0';
  std::string head;
  if (format == WEATHER_LOG_TXT || format == WEATHER_LOG_CSV) {
    const char separator = format == WEATHER_LOG_CSV ? ';' : '\t';
    head = "time";
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k) {
      if (!Selected(k)) continue;
      head += separator;
      head += kWeatherLongNames[k];
    }
    head += "\r\n";
  } else if (format == WEATHER_LOG_HTML) {
    head = std::string(HTML_HEAD) + "<TR><TD>time</TD>";
    for (int k = 0; k < WEATHER_FIELD_COUNT; ++k)
      if (Selected(k)) head += std::string("<TD>") + kWeatherLongNames[k] + "</TD>";
    head += "</TR>";
  } else {
    return;
  }
  std::snprintf(buffer, size, "%s", head.c_str());
}

// A base directory of "C:\Data" gives "C:\Data\weather.csv" for CSV. With the daily flag the date
// follows "weather", so the first line of a new day finds no file and starts one with its own
// heading.
std::string GetWeatherLogPath() {
  std::string path = gConfig.BaseDirectory;
  if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
  path += "weather";
  if (static_cast<uint32_t>(gWeatherSettings.SetupFlags) & WeatherSetupFlags::DAILY_LOG_FILE) {
    char date[CALL_STATISTICS_DATE_SIZE];
    FormatTodayIsoDate(date);
    path += date;
  }
  return path + Extension(static_cast<int>(gWeatherSettings.LogFileFormat));
}

// Gives 1 only when a line reached the file. The stamp is the time of the sample; ValuesTime only
// decides whether there is anything new to log.
int WriteWeatherLogLine(const char* stamp) {
  WeatherValues& v = gWeatherValues;
  char values[WEATHER_FIELD_COUNT][11];
  // The values are copied under the lock and written to disk after it is released, so a slow disk
  // does not hold up other users of the lock.
  gPlatformHooks.EnterProcessingLock();
  const bool unchanged = std::strcmp(v.ValuesTime, v.LoggedTime) == 0;
  if (!unchanged) {
    // Noted before anything is written: if the file cannot be written, these values are not tried
    // again and the next line waits for new ones.
    std::memcpy(v.LoggedTime, v.ValuesTime, sizeof v.LoggedTime);
    std::memcpy(values, v.Value, sizeof values);
  }
  gPlatformHooks.LeaveProcessingLock();
  if (unchanged) return 0;

  const int format = static_cast<int>(gWeatherSettings.LogFileFormat);
  const std::string path = GetWeatherLogPath();
  const char* tail = Tail(format);
  // Opens an existing file without emptying it and fails when there is none, which leads to the
  // branch that creates one.
  FILE* file = std::fopen(path.c_str(), "r+b");
  long size = 0;
  std::string text;
  if (file && !EndsWithTail(file, tail, &size)) {
    std::fclose(file);
    file = nullptr;
    if (!MoveDamagedAside(path)) return 0;  // the damaged file stays; nothing is written over it
  }
  if (file) {
    // The new line starts on top of the old closing text: in an XML file of 500 bytes it goes to
    // 490. As the line ends with that same text, it covers the old one completely. For text logs
    // this is the end of the file.
    const long at = size - static_cast<long>(std::strlen(tail));
    if (std::fseek(file, at, SEEK_SET) != 0) {
      std::fclose(file);
      return 0;
    }
    // A text log cut inside a line gets its line end first.
    if (!*tail && size > 0) {
      char last = 0;
      if (std::fseek(file, size - 1, SEEK_SET) == 0 && std::fread(&last, 1, 1, file) == 1 && last != '\n')
        text = "\r\n";
      // Returns to the end after the read above; C also requires a seek between reading and
      // writing the same stream.
      std::fseek(file, 0, SEEK_END);
    }
  } else {
    file = std::fopen(path.c_str(), "wb");
    if (!file) return 0;
    if (format == WEATHER_LOG_XML) {
      // The root element must have the name that XML_TAIL closes.
      text = XmlDocumentStart("weather");
    } else {
      // Even with all ten columns the HTML heading fills less than half of this.
      char head[1024];
      FormatWeatherLogHeader(format, head, sizeof head);
      text = head;
    }
  }
  // Heading or missing line end and the new line go out in a single write.
  text += FormatLine(format, stamp, values);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // The file is closed whether or not the write succeeded. Buffered bytes may fail only at
  // closing, so both results count.
  return std::fclose(file) == 0 && written ? 1 : 0;
}
