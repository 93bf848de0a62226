/*
 * Gives every caller the same ReceiptCommands, built on its first use.
 */
#include "slipentry/receipthooks.h"

namespace vm {

ReceiptCommands& receiptCommands() {
  static ReceiptCommands commands;
  return commands;
}

}  // namespace vm
