#include "gramovie/movie.h"

int InitMovie() { return 0; }
int UpdateMovie() { return 0; }
int TermMovie() { return 0; }
