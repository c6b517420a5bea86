-- KELAS
CREATE TABLE
  IF NOT EXISTS classes (
    id TEXT NOT NULL PRIMARY KEY,
    name TEXT NOT NULL,
    after_id TEXT,
    created_at INT NOT NULL,
    updated_at INT NOT NULL,
    is_local BOOLEAN NOT NULL,
    school_degree_id TEXT NOT NULL
  );

-- Pelajaran
CREATE TABLE
  IF NOT EXISTS courses (
    id TEXT NOT NULL PRIMARY KEY,
    class_id TEXT NOT NULL,
    name TEXT NOT NULL,
    after_id TEXT,
    created_at INT NOT NULL,
    updated_at INT NOT NULL,
    is_local BOOLEAN NOT NULL,
    CONSTRAINT "courses_class_id_fkey" FOREIGN KEY ("class_id") REFERENCES "classes" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

-- BAB
CREATE TABLE
  IF NOT EXISTS chapters (
    id TEXT NOT NULL PRIMARY KEY,
    name TEXT NOT NULL,
    course_id TEXT NOT NULL,
    after_id TEXT,
    created_at INT NOT NULL,
    updated_at INT NOT NULL,
    CONSTRAINT "chapters_course_id_fkey" FOREIGN KEY ("course_id") REFERENCES "courses" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

-- Media BAB
CREATE TABLE
  IF NOT EXISTS chapter_medias (
    id TEXT NOT NULL PRIMARY KEY,
    filename TEXT NOT NULL,
    course_id TEXT NOT NULL,
    chapter_id TEXT NOT NULL,
    after_id TEXT,
    source TEXT NOT NULL,
    created_at INT NOT NULL,
    CONSTRAINT "chapter_medias_chapter_id_fkey" FOREIGN KEY ("chapter_id") REFERENCES "chapters" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

-- File BAB
CREATE TABLE
  IF NOT EXISTS chapter_files (
    id TEXT NOT NULL PRIMARY KEY,
    filename TEXT NOT NULL,
    course_id TEXT NOT NULL,
    chapter_id TEXT NOT NULL,
    after_id TEXT,
    source TEXT NOT NULL,
    created_at INT NOT NULL,
    CONSTRAINT "chapter_files_chapter_id_fkey" FOREIGN KEY ("chapter_id") REFERENCES "chapters" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

-- Buku digital
CREATE TABLE
  IF NOT EXISTS books (
    id TEXT NOT NULL PRIMARY KEY,
    class_id TEXT NOT NULL,
    name TEXT NOT NULL,
    cover TEXT NOT NULL,
    content TEXT NOT NULL, -- source file.zip
    created_at INT NOT NULL,
    updated_at INT NOT NULL,
    is_local BOOLEAN,
    CONSTRAINT "books_class_id_fkey" FOREIGN KEY ("class_id") REFERENCES "classes" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

CREATE TABLE
  IF NOT EXISTS teaching_modules (
    id TEXT NOT NULL PRIMARY KEY,
    class_id TEXT NOT NULL,
    name TEXT NOT NULL,
    cover TEXT NOT NULL,
    content TEXT NOT NULL,
    created_at INT NOT NULL,
    updated_at INT NOT NULL,
    is_local BOOLEAN,
    CONSTRAINT "teaching_modules_class_id_fkey" FOREIGN KEY ("class_id") REFERENCES "classes" ("id") ON DELETE CASCADE ON UPDATE CASCADE
  );

/* INDEXING START HERE */
-- Kelas Index ("name")
CREATE UNIQUE INDEX "classes_name_key" ON "classes" ("name");

-- Pelajaran Index
-- NAMA TIDAK BOLEH UNIQUE
-- CREATE UNIQUE INDEX "courses_name_key" ON "courses" ("name");