// Marks the plug-in's single exported symbol; everything else stays hidden.
#pragma once
#ifdef _WIN32
#define LUNSEN_EXPORT __declspec(dllexport)
#else
#define LUNSEN_EXPORT __attribute__((visibility("default")))
#endif
