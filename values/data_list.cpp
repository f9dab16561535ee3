/*
 * Reads DATA items in order from the list last passed to selectDataList, which rewinds that list
 * to its first item. Text items read as numbers through textToNumber, and numeric items read as
 * text through numberText.
 */
#include <vxl/values.h>

#include "core/errors.h"
#include "values/number_conversion.h"

namespace vxl {

namespace {

constexpr int32_t errorOutOfData = 20;

DataList* currentList = nullptr;

const DataItem& takeNextItem() {
  DataList* list = currentList;
  // Having no selected list, no items, or an exhausted list all raise errorOutOfData.
  if (!list || !list->items || list->nextItem < 0 || list->nextItem >= list->itemCount)
    raiseRuntimeError(errorOutOfData);
  return list->items[list->nextItem++];
}

}  // namespace

void selectDataList(DataList& list) {
  currentList = &list;
  list.nextItem = 0;
}

TextValue readDataText() {
  const DataItem& item = takeNextItem();
  return item.text ? TextValue(item.text) : numberText(item.number);
}

double readDataNumber() {
  const DataItem& item = takeNextItem();
  return item.text ? textToNumber(item.text) : item.number;
}

int32_t readDataInteger() { return integerArgument(readDataNumber()); }

}  // namespace vxl
