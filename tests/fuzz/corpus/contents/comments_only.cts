# nothing but notes

#
