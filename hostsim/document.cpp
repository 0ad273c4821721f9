#include "hostsim/document.h"
namespace hostsim {
Document::Document() : lines_(1) {}
} // namespace hostsim
