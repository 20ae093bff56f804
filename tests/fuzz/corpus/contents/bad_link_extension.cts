C:1 1
D:Entry
L:notes.txt
