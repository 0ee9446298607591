// The columns of the master table quorvane, in table order, and how each maps onto a
// ProjectRecord. Reading, inserting and updating master rows all go through this list.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/ProjectRecord.h"

class Statement;

struct MasterColumn {
    std::string_view name;
    int* (*intField)(ProjectRecord&);           // null for a text column
    std::string* (*textField)(ProjectRecord&);  // null for an integer column
};

// The 46 columns of a master row except ID, in table order (ID stands between the 40th and
// the 41st).
const std::vector<MasterColumn>& MasterColumns();

// "title, linkhead, ..., ifretryfailed, ResponsivePictures, ..., CookiesFile" (no ID).
std::string MasterColumnList();

// Copies the columns of the current row of a "SELECT " + MasterColumnList() on quorvane into
// record.
// Returns false (record unchanged) when a column is NULL, i.e. cannot be read.
bool ReadMasterRow(const Statement& row, ProjectRecord& record);

// Binds the record's value of one column to parameter index.
void BindMasterValue(Statement& statement, int index, const MasterColumn& column,
                     ProjectRecord& record);

// Binds the record's 46 values to parameters first .. first + 45, in table order.
void BindMasterValues(Statement& statement, const ProjectRecord& record, int first);
