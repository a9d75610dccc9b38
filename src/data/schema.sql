-- The wage database DB/ZYDB.dat. Text columns compare without regard to letter
-- case, as every query of the program expects. One statement per ";" line end.
-- The marks {IDENTITY name}, {CASEBLIND type} and {CASEBLIND_KEY column} are
-- filled in by the store's dialect.

-- JZStu: 1 when the month is closed (结账) and its records can no longer change.
-- CXJSStu: 1 when a change of formulas or rules was not followed by a recomputation.
CREATE TABLE TGZMonth (
  {IDENTITY ID},
  GZMonth {CASEBLIND VARCHAR(50)},
  JZStu INTEGER DEFAULT 0,
  CXJSStu INTEGER DEFAULT 0
);
CREATE UNIQUE INDEX TGZMonth_GZMonth ON TGZMonth ({CASEBLIND_KEY GZMonth});

CREATE TABLE TGZ (
  {IDENTITY ID},
  GZMonth {CASEBLIND VARCHAR(50)},
  DepartName {CASEBLIND VARCHAR(50)},
  EmpCode {CASEBLIND VARCHAR(20)},
  EmpName {CASEBLIND VARCHAR(50)},
  ZWName {CASEBLIND VARCHAR(20)},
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
  QM {CASEBLIND VARCHAR(50)},
  MobileCode {CASEBLIND VARCHAR(30)},
  BankNo {CASEBLIND VARCHAR(30)},
  EMail {CASEBLIND VARCHAR(50)},
  LOGTime DATETIME,
  SelectStu INTEGER,
  IDType {CASEBLIND VARCHAR(20)} DEFAULT '居民身份证',
  IDNo {CASEBLIND VARCHAR(30)},
  RowVer INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX TGZ_GZMonth ON TGZ ({CASEBLIND_KEY GZMonth});

-- TaxStu: NULL or 0 an item of the taxable pay, 1 outside income tax (a
-- tax-free earning, an after-tax deduction), 2 an annual one-off bonus taxed
-- apart. DeclareCol: the column of the tax declaration a deduction feeds;
-- empty, chosen by its name.
CREATE TABLE TGZSet (
  {IDENTITY ID},
  GZMonth {CASEBLIND VARCHAR(50)},
  GZField1 {CASEBLIND VARCHAR(10)},
  GZName {CASEBLIND VARCHAR(50)},
  CalcStr {CASEBLIND VARCHAR(255)},
  GZType INTEGER,
  SortIdx INTEGER,
  ShowStu INTEGER,
  TaxStu INTEGER,
  DeclareCol {CASEBLIND VARCHAR(50)}
);
CREATE INDEX TGZSet_GZMonth ON TGZSet ({CASEBLIND_KEY GZMonth});

CREATE TABLE TGSModel (
  {IDENTITY ID},
  ClassIdx INTEGER,
  YNSTotal DOUBLE,
  YNSTotalNJ DOUBLE,
  SLRate DOUBLE,
  SQKCS DOUBLE
);

CREATE TABLE TPara (
  EntName {CASEBLIND VARCHAR(100)},
  LogPass {CASEBLIND VARCHAR(50)},
  GSLimit DOUBLE,
  PrintDays INTEGER,
  ShowFloat INTEGER,
  ShowXH INTEGER,
  NameOnTitle INTEGER,
  PrintOrientation INTEGER,
  TopPos INTEGER,
  JJUnit {CASEBLIND VARCHAR(20)},
  BillHeight DOUBLE,
  Paragraph DOUBLE,
  StepTitleGrid DOUBLE,
  PageWidth DOUBLE,
  ClientVer {CASEBLIND VARCHAR(50)}
);

-- Annual brackets of the cumulative withholding (formula "[&累计个税]"): the
-- same columns as TGSModel, bounds on the cumulative taxable pay of the year.
CREATE TABLE TGSModelLJ (
  {IDENTITY ID},
  ClassIdx INTEGER,
  YNSTotal DOUBLE,
  YNSTotalNJ DOUBLE,
  SLRate DOUBLE,
  SQKCS DOUBLE
);

-- Brackets of the annual one-off bonus taxed apart (formula "[&年终奖个税]"):
-- the bonus ÷ 12 chooses the row by YNSTotal.
CREATE TABLE TGSModelJJ (
  {IDENTITY ID},
  ClassIdx INTEGER,
  YNSTotal DOUBLE,
  YNSTotalNJ DOUBLE,
  SLRate DOUBLE,
  SQKCS DOUBLE
);

-- Monthly special additional deductions of an employee (by EmpCode) in a
-- year, from month FromMonth on until a row with a later FromMonth.
CREATE TABLE TZXKC (
  {IDENTITY ID},
  EmpCode {CASEBLIND VARCHAR(20)},
  GZYear INTEGER,
  FromMonth INTEGER,
  ZNJY DOUBLE,
  YEZH DOUBLE,
  JXJY DOUBLE,
  ZFDK DOUBLE,
  ZFZJ DOUBLE,
  SYLR DOUBLE,
  GRYL DOUBLE
);
CREATE UNIQUE INDEX TZXKC_Key ON TZXKC ({CASEBLIND_KEY EmpCode}, GZYear, FromMonth);

-- Options of the cumulative withholding per employee and year: the basic
-- deduction of 60,000 from January (LJ6W) and the first job of the year
-- counted from January (FirstJob).
CREATE TABLE TZXKCEmp (
  {IDENTITY ID},
  EmpCode {CASEBLIND VARCHAR(20)},
  GZYear INTEGER,
  LJ6W INTEGER,
  FirstJob INTEGER
);
CREATE UNIQUE INDEX TZXKCEmp_Key ON TZXKCEmp ({CASEBLIND_KEY EmpCode}, GZYear);

-- Every attempt to mail an employee his or her slip: the record (TGZ.ID), the
-- address, the SHA-256 digest of what the slip showed, the time, whether the
-- server accepted it (Sent 1) and the server's reply. A later run sends only
-- the records without a successful send of the same digest.
CREATE TABLE TSlipSend (
  {IDENTITY ID},
  GZMonth {CASEBLIND VARCHAR(50)},
  GZID INTEGER,
  EmpCode {CASEBLIND VARCHAR(20)},
  EMail VARCHAR(100),
  SlipHash VARCHAR(64),
  SendTime DATETIME,
  Sent INTEGER,
  Reply VARCHAR(500)
);
CREATE INDEX TSlipSend_Month ON TSlipSend ({CASEBLIND_KEY GZMonth}, GZID);
