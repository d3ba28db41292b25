#pragma once

namespace qf::test {

// True inside the private keyring of tests/platform/run-with-keyring.sh, where a test may store,
// remove and lock items without touching the user's own keyring.
bool inPrivateKeyring();

// Locks the Secret Service's default collection, as a screen lock or the user would. The
// private keyring has no prompter, so nothing can unlock it again: a test that locks it runs in
// a keyring of its own.
void lockDefaultCollection();

} // namespace qf::test
