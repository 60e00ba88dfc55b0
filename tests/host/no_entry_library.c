/* A shared library that loads but has no application entry routine. */
int vorn_test_not_the_entry(void) { return 0; }
