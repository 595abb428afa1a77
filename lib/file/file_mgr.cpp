#include "file/file_mgr.h"

int InitFile(const FileInitParams*) { return 0; }
void UpdateFile() {}
int TermFile() { return 0; }
