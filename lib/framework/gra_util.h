#pragma once
// Graphics utilities start-up and shut-down.

int InitGraUtil();
int UpdateGraUtil();
int TermGraUtil();
