C:1 1
D:cut off