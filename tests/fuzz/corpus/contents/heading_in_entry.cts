C:1 1
D:Entry
H:Not here
L:x
