/* A library with nothing in it but what its resources give. */
int vorn_version_test_stub(void) { return 0; }
