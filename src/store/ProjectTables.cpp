#include "store/ProjectTables.h"

#include "platform/Database.h"

std::string LinkTableName(std::string_view title) {
    return QuoteIdentifier(std::string(title) + "L");
}

std::string FileTableName(std::string_view title) {
    return QuoteIdentifier(std::string(title) + "F");
}

std::string SelectAllOrdered(std::string_view quotedTable) {
    return "Select * FROM   " + std::string(quotedTable) + " ORDER BY ID";
}

std::string SelectByStatus(std::string_view quotedTable, char status) {
    return "SELECT * FROM " + std::string(quotedTable) + " WHERE Status LIKE '" +
           std::string(1, status) + "'";
}
