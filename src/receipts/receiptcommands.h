// Fills the slip window's receipt, envelope and postal-label hooks (slipentry/receipthooks.h)
// with the layouts of this library. Called once at start-up.
#pragma once
#include <string>

namespace vm {

class TVELMORAN;
struct SlipReceiptEnv;
struct EnvelopeEnv;
struct PostalLabelEnv;

void RegisterReceiptCommands();

// What the layouts read of the slip window, taken from its controls as they stand.
SlipReceiptEnv SlipReceiptEnvOf(TVELMORAN& w);
EnvelopeEnv EnvelopeEnvOf(TVELMORAN& w);
PostalLabelEnv PostalLabelEnvOf(TVELMORAN& w);

// The slip window's `LastProviso`: empty for a new window, kept while it exists, never stored.
std::string& LastProvisoOf(TVELMORAN& w);

}  // namespace vm
