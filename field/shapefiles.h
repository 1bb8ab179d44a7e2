// Track logs as shapefile sets: PointZ records (.shp), their index (.shx), one attribute
// record per point (.dbf) and the WGS 84 projection (.prj). A set is named by its .shp path.
#pragma once
#include <cstdint>
#include <string>

#include "settings/field_records.h"

struct ShapefilePoint {
  GpsFix Fix;
  std::string FileName;  // the "filename" field of the recording layout
};

// The attribute fields the dXML record adds behind the fixed ones; none until that record
// exists. A row: its name, type word ("text", "bool", "int", "float", "date", "time"), length
// setting, current text and check box.
struct DxmlFieldRow {
  std::string Name;
  std::string TypeWord;
  int Length;
  std::string Text;
  int Checked;
};
// The row of field i; 0 beyond the last. Null: no rows.
extern int (*gDxmlFieldRowSource)(int index, DxmlFieldRow* row);

// Appends the points (structure check, creating the set when missing, headers updated);
// 1 when written.
int AppendShapefilePoints(const char* shpPath, int routeLayout, const ShapefilePoint* points, int count);
int ExpectedDbfRecordLength(int routeLayout);
// 1 when the set is new or its layout unchanged; 0 after putting it aside as "_old" (or
// "_old2", ...) for a new set to begin.
int CheckShapefileStructure(const char* shpPath, int routeLayout);
int GetDxmlDbfField(int index, char* name, char* type, int* length, char* value);
void RewriteDbfDxmlFields();
void SwapBytes32(uint32_t* value);
// The projection text of the .prj.
extern const char* const SHAPEFILE_PROJECTION;
