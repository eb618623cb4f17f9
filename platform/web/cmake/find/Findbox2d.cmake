quorvel_web_import(box2d::box2d libbox2d.a)
set(box2d_FOUND TRUE)
