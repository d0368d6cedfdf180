#include "ui/Session.h"

int main(int argc, char** argv) {
    return ui::RunApplication(argc, argv);
}
