// main_intro.cpp -- the show's entry point on Linux (SDL2 backends); being built.
int main() { return 0; }
