// Placeholder until the command-line checker lands.
int main() { return 0; }
