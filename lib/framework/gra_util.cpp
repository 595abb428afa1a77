#include "framework/gra_util.h"

int InitGraUtil() { return 0; }
int UpdateGraUtil() { return 0; }
int TermGraUtil() { return 0; }
