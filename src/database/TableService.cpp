/*
 * Copies the column names and types out of the schema, so the service does not depend on the
 * schema object afterwards.
 */
#include "database/TableService.h"

namespace lvt {

TableService::TableService(const TableSchema& schema)
    : columnArr(schema.columnArr()), columnTypeArr(schema.columnTypeArr()) {}

}  // namespace lvt
