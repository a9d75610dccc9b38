-- The wage database DB/ZYDB.dat. Text columns compare without regard to letter
-- case, as every query of the program expects. One statement per ";" line end.

-- JZStu: 1 when the month is closed (结账) and its records can no longer change.
-- CXJSStu: 1 when a change of formulas or rules was not followed by a recomputation.
CREATE TABLE TGZMonth (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GZMonth VARCHAR(50) COLLATE NOCASE,
  JZStu INTEGER DEFAULT 0,
  CXJSStu INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX TGZMonth_GZMonth ON TGZMonth (GZMonth COLLATE NOCASE);

CREATE TABLE TGZ (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GZMonth VARCHAR(50) COLLATE NOCASE,
  DepartName VARCHAR(50) COLLATE NOCASE,
  EmpCode VARCHAR(20) COLLATE NOCASE,
  EmpName VARCHAR(50) COLLATE NOCASE,
  ZWName VARCHAR(20) COLLATE NOCASE,
  WorkDays DOUBLE,
  HourCount DOUBLE,
  OneDayMOney DOUBLE,
  GZ1 DOUBLE,
  GZ2 DOUBLE,
  GZ3 DOUBLE,
  GZ4 DOUBLE,
  GZ5 DOUBLE,
  GZ6 DOUBLE,
  GZ7 DOUBLE,
  GZ8 DOUBLE,
  GZ9 DOUBLE,
  GZ10 DOUBLE,
  GZ11 DOUBLE,
  GZ12 DOUBLE,
  GZ13 DOUBLE,
  GZ14 DOUBLE,
  GZ15 DOUBLE,
  GZ16 DOUBLE,
  GZ17 DOUBLE,
  GZ18 DOUBLE,
  GZ19 DOUBLE,
  GZ20 DOUBLE,
  GZ21 DOUBLE,
  GZ22 DOUBLE,
  GZ23 DOUBLE,
  GZ24 DOUBLE,
  GZ25 DOUBLE,
  GZ26 DOUBLE,
  GZ27 DOUBLE,
  GZ28 DOUBLE,
  GZ29 DOUBLE,
  GZ30 DOUBLE,
  YFTotal DOUBLE,
  KK1 DOUBLE,
  KK2 DOUBLE,
  KK3 DOUBLE,
  KK4 DOUBLE,
  KK5 DOUBLE,
  KK6 DOUBLE,
  KK7 DOUBLE,
  KK8 DOUBLE,
  KK9 DOUBLE,
  KK10 DOUBLE,
  KK11 DOUBLE,
  KK12 DOUBLE,
  KK13 DOUBLE,
  KK14 DOUBLE,
  KK15 DOUBLE,
  KKTotal DOUBLE,
  GZTotal DOUBLE,
  QM VARCHAR(50) COLLATE NOCASE,
  MobileCode VARCHAR(30) COLLATE NOCASE,
  BankNo VARCHAR(30) COLLATE NOCASE,
  EMail VARCHAR(50) COLLATE NOCASE,
  LOGTime DATETIME,
  SelectStu INTEGER
);
CREATE INDEX TGZ_GZMonth ON TGZ (GZMonth COLLATE NOCASE);

CREATE TABLE TGZSet (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GZMonth VARCHAR(50) COLLATE NOCASE,
  GZField1 VARCHAR(10) COLLATE NOCASE,
  GZName VARCHAR(50) COLLATE NOCASE,
  CalcStr VARCHAR(255) COLLATE NOCASE,
  GZType INTEGER,
  SortIdx INTEGER,
  ShowStu INTEGER
);
CREATE INDEX TGZSet_GZMonth ON TGZSet (GZMonth COLLATE NOCASE);

CREATE TABLE TGSModel (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ClassIdx INTEGER,
  YNSTotal DOUBLE,
  YNSTotalNJ DOUBLE,
  SLRate DOUBLE,
  SQKCS DOUBLE
);

CREATE TABLE TPara (
  EntName VARCHAR(100) COLLATE NOCASE,
  LogPass VARCHAR(50) COLLATE NOCASE,
  GSLimit DOUBLE,
  PrintDays INTEGER,
  ShowFloat INTEGER,
  ShowXH INTEGER,
  NameOnTitle INTEGER,
  PrintOrientation INTEGER,
  TopPos INTEGER,
  JJUnit VARCHAR(20) COLLATE NOCASE,
  BillHeight DOUBLE,
  Paragraph DOUBLE,
  StepTitleGrid DOUBLE,
  PageWidth DOUBLE,
  ClientVer VARCHAR(50) COLLATE NOCASE
);

-- Annual brackets of the cumulative withholding (formula "[&累计个税]"): the
-- same columns as TGSModel, bounds on the cumulative taxable pay of the year.
CREATE TABLE TGSModelLJ (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  ClassIdx INTEGER,
  YNSTotal DOUBLE,
  YNSTotalNJ DOUBLE,
  SLRate DOUBLE,
  SQKCS DOUBLE
);

-- Monthly special additional deductions of an employee (by EmpCode) in a
-- year, from month FromMonth on until a row with a later FromMonth.
CREATE TABLE TZXKC (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EmpCode VARCHAR(20) COLLATE NOCASE,
  GZYear INTEGER,
  FromMonth INTEGER,
  ZNJY DOUBLE,
  YEZH DOUBLE,
  JXJY DOUBLE,
  ZFDK DOUBLE,
  ZFZJ DOUBLE,
  SYLR DOUBLE
);
CREATE UNIQUE INDEX TZXKC_Key ON TZXKC (EmpCode COLLATE NOCASE, GZYear, FromMonth);

-- Options of the cumulative withholding per employee and year: the basic
-- deduction of 60,000 from January (LJ6W) and the first job of the year
-- counted from January (FirstJob).
CREATE TABLE TZXKCEmp (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EmpCode VARCHAR(20) COLLATE NOCASE,
  GZYear INTEGER,
  LJ6W INTEGER,
  FirstJob INTEGER
);
CREATE UNIQUE INDEX TZXKCEmp_Key ON TZXKCEmp (EmpCode COLLATE NOCASE, GZYear);

-- Every attempt to mail an employee his or her slip: the record (TGZ.ID), the
-- address, the SHA-256 digest of what the slip showed, the time, whether the
-- server accepted it (Sent 1) and the server's reply. A later run sends only
-- the records without a successful send of the same digest.
CREATE TABLE TSlipSend (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GZMonth VARCHAR(50) COLLATE NOCASE,
  GZID INTEGER,
  EmpCode VARCHAR(20) COLLATE NOCASE,
  EMail VARCHAR(100),
  SlipHash VARCHAR(64),
  SendTime DATETIME,
  Sent INTEGER,
  Reply VARCHAR(500)
);
CREATE INDEX TSlipSend_Month ON TSlipSend (GZMonth COLLATE NOCASE, GZID);
